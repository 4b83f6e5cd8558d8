/*
 * Keeps drivers, printers, their printer-data values, forms and jobs in one SQLite database. Open
 * sets up WAL, full sync and foreign keys, then, in a single immediate transaction, creates the
 * tables and the builtin forms when user_version is below kSchemaVersion. Each public method takes
 * lock_; writes open a Transaction, bind through Statement and commit, and any early return rolls
 * the transaction back. Names are stored twice, once as given and once upper-cased by Key in the
 * key column, so lookups ignore case. Strings are raw UTF-16 blobs, and a null string stays
 * distinct from an empty one.
 */
#include "store.h"

#include <cstring>

#include "win/kernel.h"
#include "win/winspool.h"

namespace t65::spooler {

namespace {

// Stores with a lower user_version are brought up to date by Open; stores with a higher one are
// refused.
constexpr int kSchemaVersion = 2;

// Every statement is IF NOT EXISTS, so running it on an older store creates only the tables that
// store lacks. With foreign_keys on, deleting a printer also deletes its data and jobs.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS drivers(
  key BLOB PRIMARY KEY, version INTEGER NOT NULL, name BLOB NOT NULL, environment BLOB, driver_path BLOB,
  data_file BLOB, config_file BLOB, help_file BLOB, monitor_name BLOB, default_datatype BLOB,
  dependent_files BLOB);
-- Printer ids are never reused, so that a handle to a deleted printer
-- cannot reach one added later.
CREATE TABLE IF NOT EXISTS printers(
  id INTEGER PRIMARY KEY AUTOINCREMENT, key BLOB NOT NULL UNIQUE, name BLOB NOT NULL, share_name BLOB, port_name BLOB,
  driver_name BLOB, comment BLOB, location BLOB, sep_file BLOB, print_processor BLOB, datatype BLOB,
  parameters BLOB, attributes INTEGER NOT NULL, priority INTEGER NOT NULL, default_priority INTEGER NOT NULL,
  start_time INTEGER NOT NULL, until_time INTEGER NOT NULL, devmode BLOB);
CREATE TABLE IF NOT EXISTS printer_data(
  printer INTEGER NOT NULL REFERENCES printers(id) ON DELETE CASCADE, key BLOB NOT NULL, name BLOB NOT NULL,
  type INTEGER NOT NULL, value BLOB NOT NULL, PRIMARY KEY(printer, key));
CREATE TABLE IF NOT EXISTS forms(
  position INTEGER PRIMARY KEY, flags INTEGER NOT NULL, name BLOB NOT NULL, width INTEGER NOT NULL,
  length INTEGER NOT NULL, left INTEGER NOT NULL, top INTEGER NOT NULL, right INTEGER NOT NULL,
  bottom INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS jobs(
  id INTEGER PRIMARY KEY AUTOINCREMENT, printer INTEGER NOT NULL REFERENCES printers(id) ON DELETE CASCADE,
  document BLOB, output_file BLOB, datatype BLOB, user_name BLOB, machine_name BLOB, uid INTEGER NOT NULL,
  submitted INTEGER NOT NULL, status INTEGER NOT NULL, size INTEGER NOT NULL);
)sql";

// The order must match BindPrinter and ReadPrinterRow: ten strings, five integers, then devmode,
// which makes 16 columns; with key in front, an insert takes 17 placeholders.
const char* const kPrinterColumns =
    "name, share_name, port_name, driver_name, comment, location, sep_file, print_processor, datatype, parameters, "
    "attributes, priority, default_priority, start_time, until_time, devmode";

struct BuiltinForm {
  const char16_t* name;
  LONG width, length;
};

// The standard paper sizes in the order of their paper size numbers (1, 2,
// ...), as applications select a spooler form by position.
constexpr BuiltinForm kBuiltinForms[] = {
    {u"Letter", 215900, 279400},     {u"Letter Small", 215900, 279400}, {u"Tabloid", 279400, 431800},
    {u"Ledger", 431800, 279400},     {u"Legal", 215900, 355600},        {u"Statement", 139700, 215900},
    {u"Executive", 184150, 266700},  {u"A3", 297000, 420000},           {u"A4", 210000, 297000},
    {u"A4 Small", 210000, 297000},   {u"A5", 148000, 210000},           {u"B4 (JIS)", 257000, 364000},
    {u"B5 (JIS)", 182000, 257000},   {u"Folio", 215900, 330200},        {u"Quarto", 215000, 275000},
    {u"10x14", 254000, 355600},      {u"11x17", 279400, 431800},        {u"Note", 215900, 279400},
    {u"Envelope #9", 98425, 225425}, {u"Envelope #10", 104775, 241300},
};

// Names compare case-insensitively: rows are keyed by the upper-cased name.
std::u16string Key(const std::u16string& name) {
  // CharUpperW upper-cases in place; the empty check avoids passing the buffer of an empty string.
  std::u16string key = name;
  if (!key.empty()) CharUpperW(key.data());
  return key;
}

}  // namespace

// Parameters are bound in call order through bound_, and columns are read in order through
// column_, which each Step resets. A failed prepare leaves stmt_ null, and Step then returns
// SQLITE_ERROR.
class Store::Statement {
 public:
  Statement(sqlite3* db, const char* sql) : db_(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
  }
  // sqlite3_finalize on a null statement does nothing.
  ~Statement() { sqlite3_finalize(stmt_); }
  bool Ok() const { return stmt_ != nullptr; }

  Statement& Int(int64_t v) {
    sqlite3_bind_int64(stmt_, ++bound_, v);
    return *this;
  }
  // A null string binds SQL NULL, and an empty one binds a zero-length blob so it reads back as
  // empty rather than null. Otherwise the UTF-16 bytes are copied: u"A4" binds 4 bytes.
  Statement& Str(const OptString& s) {
    ++bound_;
    if (!s)
      sqlite3_bind_null(stmt_, bound_);
    else if (s->empty())
      sqlite3_bind_zeroblob(stmt_, bound_, 0);
    else
      sqlite3_bind_blob(stmt_, bound_, s->data(), static_cast<int>(s->size() * 2), SQLITE_TRANSIENT);
    return *this;
  }
  Statement& Blob(const std::optional<std::vector<BYTE>>& b) {
    ++bound_;
    if (!b)
      sqlite3_bind_null(stmt_, bound_);
    else if (b->empty())
      sqlite3_bind_zeroblob(stmt_, bound_, 0);
    else
      sqlite3_bind_blob(stmt_, bound_, b->data(), static_cast<int>(b->size()), SQLITE_TRANSIENT);
    return *this;
  }

  // SQLITE_ROW, SQLITE_DONE or an error code.
  int Step() {
    if (!stmt_) return SQLITE_ERROR;
    // Each new row is read from its first column again.
    column_ = 0;
    return sqlite3_step(stmt_);
  }
  int ExtendedError() const { return sqlite3_extended_errcode(db_); }

  int64_t ColInt() { return sqlite3_column_int64(stmt_, column_++); }
  // The byte count is halved, so an odd trailing byte is dropped. A zero-length blob yields an
  // empty string, and memcpy is skipped because SQLite returns a null pointer for such a blob.
  OptString ColStr() {
    int c = column_++;
    if (sqlite3_column_type(stmt_, c) == SQLITE_NULL) return std::nullopt;
    const void* p = sqlite3_column_blob(stmt_, c);
    int size = sqlite3_column_bytes(stmt_, c);
    std::u16string s(static_cast<size_t>(size) / 2, u'\0');
    if (!s.empty()) std::memcpy(s.data(), p, s.size() * 2);
    return s;
  }
  std::optional<std::vector<BYTE>> ColBlob() {
    int c = column_++;
    if (sqlite3_column_type(stmt_, c) == SQLITE_NULL) return std::nullopt;
    const BYTE* p = static_cast<const BYTE*>(sqlite3_column_blob(stmt_, c));
    return std::vector<BYTE>(p, p + sqlite3_column_bytes(stmt_, c));
  }

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
  int bound_ = 0;
  int column_ = 0;
};

// BEGIN IMMEDIATE ... COMMIT; rolled back unless committed.
class Store::Transaction {
 public:
  // BEGIN IMMEDIATE takes the write lock at once. If BEGIN fails, open_ stays false and Commit
  // reports ERROR_GEN_FAILURE. Methods declare their Statements after the Transaction, so those
  // are finalized before the destructor's ROLLBACK runs.
  explicit Transaction(Store& store) : store_(store), open_(store.Exec("BEGIN IMMEDIATE")) {}
  ~Transaction() {
    if (open_) store_.Exec("ROLLBACK");
  }
  bool Open() const { return open_; }
  DWORD Commit() {
    if (!open_ || !store_.Exec("COMMIT")) return ERROR_GEN_FAILURE;
    open_ = false;
    return ERROR_SUCCESS;
  }

 private:
  Store& store_;
  bool open_;
};

std::unique_ptr<Store> Store::Open(const std::string& path, std::string& error) {
  sqlite3* db = nullptr;
  int rc =
      sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
  // Created even when opening fails, so that ~Store closes any handle sqlite3_open_v2 left behind.
  std::unique_ptr<Store> store(new Store(db));
  if (rc != SQLITE_OK) {
    error = "cannot open " + path + ": " + sqlite3_errstr(rc);
    return nullptr;
  }
  // A write lock held by another connection is waited for up to 5000 ms before a call fails as
  // busy.
  sqlite3_busy_timeout(db, 5000);
  // WAL with full sync: a write acknowledged to a client is on disk, and a
  // killed service never leaves a half-written store.
  bool walOk;
  {
    Statement wal(db, "PRAGMA journal_mode=WAL");
    walOk = wal.Step() == SQLITE_ROW && wal.ColBlob() == std::vector<BYTE>{'w', 'a', 'l'};
  }
  if (!walOk || !store->Exec("PRAGMA synchronous=FULL") || !store->Exec("PRAGMA foreign_keys=ON")) {
    error = "cannot configure " + path + ": " + sqlite3_errmsg(db);
    return nullptr;
  }
  // Tables, forms and the new user_version commit together, so a failure leaves the version as it
  // was and the next Open tries again. When the version is current, nothing is committed and the
  // read-only transaction rolls back on return.
  Transaction tx(*store);
  int64_t schema = -1;
  if (tx.Open()) {
    Statement version(db, "PRAGMA user_version");
    if (version.Step() == SQLITE_ROW) schema = version.ColInt();
  }
  if (schema < 0) {
    error = "cannot read " + path + ": " + sqlite3_errmsg(db);
    return nullptr;
  }
  if (schema > kSchemaVersion) {
    error = path + " was written by a newer service";
    return nullptr;
  }
  if (schema < kSchemaVersion) {
    bool ok = store->Exec(kSchema);
    // The forms take positions 0 to 19 in table order; INSERT OR REPLACE overwrites whatever rows
    // already sit at those positions.
    for (size_t i = 0; ok && i < std::size(kBuiltinForms); ++i) {
      const auto& f = kBuiltinForms[i];
      Statement insert(db, "INSERT OR REPLACE INTO forms VALUES(?,?,?,?,?,?,?,?,?)");
      // Values follow the forms columns: position, flags, name, width, length, then an imageable
      // area from 0,0 to width,length, which is the whole sheet.
      insert.Int(static_cast<int64_t>(i)).Int(FORM_BUILTIN).Str(std::u16string(f.name)).Int(f.width).Int(f.length);
      insert.Int(0).Int(0).Int(f.width).Int(f.length);
      ok = insert.Step() == SQLITE_DONE;
    }
    ok = ok && store->Exec(("PRAGMA user_version=" + std::to_string(kSchemaVersion)).c_str());
    if (!ok || tx.Commit() != ERROR_SUCCESS) {
      error = "cannot create the store in " + path + ": " + sqlite3_errmsg(db);
      return nullptr;
    }
  }
  return store;
}

Store::~Store() { sqlite3_close_v2(db_); }

bool Store::Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// Takes no lock of its own; it is called only by methods that already hold lock_, and std::mutex
// is not recursive.
bool Store::PrinterExists(PrinterId id) {
  Statement q(db_, "SELECT 1 FROM printers WHERE id=?");
  q.Int(id);
  return q.Step() == SQLITE_ROW;
}

// Rows are keyed by the upper-cased name, so adding an existing driver replaces its whole row.
// d.name must be set.
DWORD Store::AddDriver(const DriverRecord& d) {
  std::lock_guard<std::mutex> guard(lock_);
  Transaction tx(*this);
  Statement q(db_, "INSERT OR REPLACE INTO drivers VALUES(?,?,?,?,?,?,?,?,?,?,?)");
  q.Str(Key(*d.name)).Int(d.version).Str(d.name).Str(d.environment).Str(d.driverPath).Str(d.dataFile);
  q.Str(d.configFile).Str(d.helpFile).Str(d.monitorName).Str(d.defaultDataType).Str(d.dependentFiles);
  if (!tx.Open() || q.Step() != SQLITE_DONE) return ERROR_GEN_FAILURE;
  return tx.Commit();
}

// Columns are read in the order the SELECT names them, version first.
DWORD Store::GetDriver(const std::u16string& name, DriverRecord& d) {
  std::lock_guard<std::mutex> guard(lock_);
  Statement q(db_,
              "SELECT version, name, environment, driver_path, data_file, config_file, help_file, monitor_name, "
              "default_datatype, dependent_files FROM drivers WHERE key=?");
  q.Str(Key(name));
  int rc = q.Step();
  if (rc == SQLITE_DONE) return ERROR_UNKNOWN_PRINTER_DRIVER;
  if (rc != SQLITE_ROW) return ERROR_GEN_FAILURE;
  d.version = static_cast<DWORD>(q.ColInt());
  for (OptString* s : {&d.name, &d.environment, &d.driverPath, &d.dataFile, &d.configFile, &d.helpFile, &d.monitorName,
                       &d.defaultDataType, &d.dependentFiles})
    *s = q.ColStr();
  return ERROR_SUCCESS;
}

namespace {

// The bind order follows kPrinterColumns.
template <class Q>
void BindPrinter(Q& q, const PrinterRecord& p) {
  for (const OptString* s : {&p.name, &p.shareName, &p.portName, &p.driverName, &p.comment, &p.location, &p.sepFile,
                             &p.printProcessor, &p.datatype, &p.parameters})
    q.Str(*s);
  for (DWORD v : {p.attributes, p.priority, p.defaultPriority, p.startTime, p.untilTime}) q.Int(v);
  q.Blob(p.devMode);
}

template <class Q>
PrinterRecord ReadPrinterRow(Q& q) {
  PrinterRecord p;
  for (OptString* s : {&p.name, &p.shareName, &p.portName, &p.driverName, &p.comment, &p.location, &p.sepFile,
                       &p.printProcessor, &p.datatype, &p.parameters})
    *s = q.ColStr();
  for (DWORD* v : {&p.attributes, &p.priority, &p.defaultPriority, &p.startTime, &p.untilTime})
    *v = static_cast<DWORD>(q.ColInt());
  p.devMode = q.ColBlob();
  return p;
}

}  // namespace

// The driver is checked inside the same transaction as the insert. A name already taken in any
// case fails the UNIQUE key and returns ERROR_PRINTER_ALREADY_EXISTS. p.name and p.driverName must
// be set.
DWORD Store::AddPrinter(const PrinterRecord& p, PrinterId& id) {
  std::lock_guard<std::mutex> guard(lock_);
  Transaction tx(*this);
  if (!tx.Open()) return ERROR_GEN_FAILURE;
  Statement driver(db_, "SELECT 1 FROM drivers WHERE key=?");
  driver.Str(Key(*p.driverName));
  int rc = driver.Step();
  if (rc == SQLITE_DONE) return ERROR_UNKNOWN_PRINTER_DRIVER;
  if (rc != SQLITE_ROW) return ERROR_GEN_FAILURE;
  Statement insert(
      db_, (std::string("INSERT INTO printers(key, ") + kPrinterColumns + ") VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)")
               .c_str());
  insert.Str(Key(*p.name));
  BindPrinter(insert, p);
  rc = insert.Step();
  if (rc != SQLITE_DONE)
    return insert.ExtendedError() == SQLITE_CONSTRAINT_UNIQUE ? ERROR_PRINTER_ALREADY_EXISTS : ERROR_GEN_FAILURE;
  // AUTOINCREMENT never hands out a deleted printer's id again.
  id = sqlite3_last_insert_rowid(db_);
  return tx.Commit();
}

DWORD Store::FindPrinter(const std::u16string& name, PrinterId& id) {
  std::lock_guard<std::mutex> guard(lock_);
  Statement q(db_, "SELECT id FROM printers WHERE key=?");
  q.Str(Key(name));
  int rc = q.Step();
  if (rc == SQLITE_DONE) return ERROR_INVALID_PRINTER_NAME;
  if (rc != SQLITE_ROW) return ERROR_GEN_FAILURE;
  id = q.ColInt();
  return ERROR_SUCCESS;
}

DWORD Store::GetPrinter(PrinterId id, PrinterRecord& p) {
  std::lock_guard<std::mutex> guard(lock_);
  Statement q(db_, (std::string("SELECT ") + kPrinterColumns + " FROM printers WHERE id=?").c_str());
  q.Int(id);
  int rc = q.Step();
  // A missing id answers ERROR_INVALID_HANDLE, since ids reach this method through handles.
  if (rc == SQLITE_DONE) return ERROR_INVALID_HANDLE;
  if (rc != SQLITE_ROW) return ERROR_GEN_FAILURE;
  p = ReadPrinterRow(q);
  return ERROR_SUCCESS;
}

DWORD Store::ListPrinters(std::vector<PrinterRecord>& printers) {
  std::lock_guard<std::mutex> guard(lock_);
  Statement q(db_, (std::string("SELECT ") + kPrinterColumns + " FROM printers ORDER BY id").c_str());
  printers.clear();
  int rc;
  while ((rc = q.Step()) == SQLITE_ROW) printers.push_back(ReadPrinterRow(q));
  return rc == SQLITE_DONE ? ERROR_SUCCESS : ERROR_GEN_FAILURE;
}

// Renaming to a name another printer holds fails the UNIQUE key. Through coalesce, a null devMode
// keeps the stored one, while an empty one replaces it with a zero-length blob.
DWORD Store::UpdatePrinter(PrinterId id, const PrinterRecord& p) {
  std::lock_guard<std::mutex> guard(lock_);
  Transaction tx(*this);
  if (!tx.Open()) return ERROR_GEN_FAILURE;
  if (!PrinterExists(id)) return ERROR_INVALID_HANDLE;
  Statement driver(db_, "SELECT 1 FROM drivers WHERE key=?");
  driver.Str(Key(*p.driverName));
  int rc = driver.Step();
  if (rc == SQLITE_DONE) return ERROR_UNKNOWN_PRINTER_DRIVER;
  if (rc != SQLITE_ROW) return ERROR_GEN_FAILURE;
  Statement update(db_,
                   "UPDATE printers SET key=?, name=?, share_name=?, port_name=?, driver_name=?, comment=?, "
                   "location=?, sep_file=?, print_processor=?, datatype=?, parameters=?, attributes=?, priority=?, "
                   "default_priority=?, start_time=?, until_time=?, devmode=coalesce(?, devmode) WHERE id=?");
  update.Str(Key(*p.name));
  BindPrinter(update, p);
  update.Int(id);
  if (update.Step() != SQLITE_DONE)
    return update.ExtendedError() == SQLITE_CONSTRAINT_UNIQUE ? ERROR_PRINTER_ALREADY_EXISTS : ERROR_GEN_FAILURE;
  return tx.Commit();
}

DWORD Store::SetDefaultDevMode(PrinterId id, const std::vector<BYTE>& devMode) {
  std::lock_guard<std::mutex> guard(lock_);
  Transaction tx(*this);
  Statement q(db_, "UPDATE printers SET devmode=? WHERE id=?");
  q.Blob(devMode).Int(id);
  if (!tx.Open() || q.Step() != SQLITE_DONE) return ERROR_GEN_FAILURE;
  // No changed row means no printer had that id; the transaction is then rolled back.
  if (sqlite3_changes(db_) == 0) return ERROR_INVALID_HANDLE;
  return tx.Commit();
}

DWORD Store::DeletePrinter(PrinterId id) {
  std::lock_guard<std::mutex> guard(lock_);
  Transaction tx(*this);
  Statement q(db_, "DELETE FROM printers WHERE id=?");
  q.Int(id);
  if (!tx.Open() || q.Step() != SQLITE_DONE) return ERROR_GEN_FAILURE;
  // Deleting the printer also deletes its printer_data and jobs rows.
  if (sqlite3_changes(db_) == 0) return ERROR_INVALID_HANDLE;
  return tx.Commit();
}

DWORD Store::GetData(PrinterId id, const std::u16string& name, DWORD& type, std::vector<BYTE>& value) {
  std::lock_guard<std::mutex> guard(lock_);
  Statement q(db_, "SELECT type, value FROM printer_data WHERE printer=? AND key=?");
  q.Int(id).Str(Key(name));
  int rc = q.Step();
  // A missing value answers ERROR_FILE_NOT_FOUND, but only while the printer itself exists.
  if (rc == SQLITE_DONE) return PrinterExists(id) ? ERROR_FILE_NOT_FOUND : ERROR_INVALID_HANDLE;
  if (rc != SQLITE_ROW) return ERROR_GEN_FAILURE;
  type = static_cast<DWORD>(q.ColInt());
  value = q.ColBlob().value_or(std::vector<BYTE>{});
  return ERROR_SUCCESS;
}

DWORD Store::SetData(PrinterId id, const std::u16string& name, DWORD type, const std::vector<BYTE>& value) {
  std::lock_guard<std::mutex> guard(lock_);
  Transaction tx(*this);
  if (!tx.Open()) return ERROR_GEN_FAILURE;
  if (!PrinterExists(id)) return ERROR_INVALID_HANDLE;
  Statement q(db_, "INSERT OR REPLACE INTO printer_data VALUES(?,?,?,?,?)");
  // Values follow the columns: printer, key, name, type, value. An empty value binds a zero-length
  // blob, which satisfies NOT NULL.
  q.Int(id).Str(Key(name)).Str(name).Int(type).Blob(value);
  if (q.Step() != SQLITE_DONE) return ERROR_GEN_FAILURE;
  return tx.Commit();
}

DWORD Store::DeleteData(PrinterId id, const std::u16string& name) {
  std::lock_guard<std::mutex> guard(lock_);
  Transaction tx(*this);
  if (!tx.Open()) return ERROR_GEN_FAILURE;
  if (!PrinterExists(id)) return ERROR_INVALID_HANDLE;
  Statement q(db_, "DELETE FROM printer_data WHERE printer=? AND key=?");
  q.Int(id).Str(Key(name));
  if (q.Step() != SQLITE_DONE) return ERROR_GEN_FAILURE;
  // Deleting a value that is not there answers ERROR_FILE_NOT_FOUND and rolls back.
  if (sqlite3_changes(db_) == 0) return ERROR_FILE_NOT_FOUND;
  return tx.Commit();
}

// On success job.id is set. Example: a row id of 4294967296 does not fit a DWORD, so the method
// returns early and the insert is rolled back.
DWORD Store::AddJob(JobRow& job) {
  std::lock_guard<std::mutex> guard(lock_);
  Transaction tx(*this);
  if (!tx.Open()) return ERROR_GEN_FAILURE;
  if (!PrinterExists(job.printer)) return ERROR_INVALID_HANDLE;
  Statement q(db_,
              "INSERT INTO jobs(printer, document, output_file, datatype, user_name, machine_name, uid, submitted, "
              "status, size) VALUES(?,?,?,?,?,?,?,?,?,?)");
  q.Int(job.printer).Str(job.document).Str(job.outputFile).Str(job.datatype).Str(job.userName).Str(job.machineName);
  q.Int(job.uid).Int(job.submitted).Int(job.status).Int(static_cast<int64_t>(job.size));
  if (q.Step() != SQLITE_DONE) return ERROR_GEN_FAILURE;
  int64_t id = sqlite3_last_insert_rowid(db_);
  // Job ids are DWORDs and 0 means failure to callers.
  if (id <= 0 || id > 0xFFFFFFFFll) return ERROR_GEN_FAILURE;
  job.id = static_cast<DWORD>(id);
  return tx.Commit();
}

DWORD Store::UpdateJob(DWORD id, DWORD status, uint64_t size) {
  std::lock_guard<std::mutex> guard(lock_);
  Transaction tx(*this);
  Statement q(db_, "UPDATE jobs SET status=?, size=? WHERE id=?");
  q.Int(status).Int(static_cast<int64_t>(size)).Int(id);
  if (!tx.Open() || q.Step() != SQLITE_DONE) return ERROR_GEN_FAILURE;
  // An unknown job id answers ERROR_INVALID_PARAMETER.
  if (sqlite3_changes(db_) == 0) return ERROR_INVALID_PARAMETER;
  return tx.Commit();
}

DWORD Store::DeleteJob(DWORD id) {
  std::lock_guard<std::mutex> guard(lock_);
  Transaction tx(*this);
  // Deleting an id that has no row still succeeds.
  Statement q(db_, "DELETE FROM jobs WHERE id=?");
  q.Int(id);
  if (!tx.Open() || q.Step() != SQLITE_DONE) return ERROR_GEN_FAILURE;
  return tx.Commit();
}

DWORD Store::ListJobs(std::vector<JobRow>& jobs) {
  std::lock_guard<std::mutex> guard(lock_);
  // Lists the jobs of every printer, ordered by id; size goes through int64 and back to uint64_t.
  Statement q(db_,
              "SELECT id, printer, document, output_file, datatype, user_name, machine_name, uid, submitted, status, "
              "size FROM jobs ORDER BY id");
  jobs.clear();
  int rc;
  while ((rc = q.Step()) == SQLITE_ROW) {
    JobRow j;
    j.id = static_cast<DWORD>(q.ColInt());
    j.printer = q.ColInt();
    for (OptString* s : {&j.document, &j.outputFile, &j.datatype, &j.userName, &j.machineName}) *s = q.ColStr();
    j.uid = q.ColInt();
    j.submitted = q.ColInt();
    j.status = static_cast<DWORD>(q.ColInt());
    j.size = static_cast<uint64_t>(q.ColInt());
    jobs.push_back(std::move(j));
  }
  return rc == SQLITE_DONE ? ERROR_SUCCESS : ERROR_GEN_FAILURE;
}

DWORD Store::Forms(std::vector<FormRecord>& forms) {
  std::lock_guard<std::mutex> guard(lock_);
  // Ordering by position keeps each form at its index, so builtin forms stay in table order; a
  // null name becomes empty.
  Statement q(db_, "SELECT flags, name, width, length, left, top, right, bottom FROM forms ORDER BY position");
  forms.clear();
  int rc;
  while ((rc = q.Step()) == SQLITE_ROW) {
    FormRecord f;
    f.flags = static_cast<DWORD>(q.ColInt());
    f.name = q.ColStr().value_or(u"");
    for (LONG* v : {&f.width, &f.length, &f.left, &f.top, &f.right, &f.bottom}) *v = static_cast<LONG>(q.ColInt());
    forms.push_back(f);
  }
  return rc == SQLITE_DONE ? ERROR_SUCCESS : ERROR_GEN_FAILURE;
}

}  // namespace t65::spooler
