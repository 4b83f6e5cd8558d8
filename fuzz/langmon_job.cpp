// Fuzz entry: the language monitor's cutting of a job stream into units at
// command boundaries, as WritePort hands it the spooler's buffers: the first
// two bytes choose the buffer size and the most the port takes per write.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "print_job.h"
#include "print_monitor.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  const DWORD chunk = 1 + data[0] * 16;
  const DWORD writeLimit = data[1];  // 0: the whole unit
  data += 2, size -= 2;
  CPrintMonitorCard cache;
  if (!cache.ResetJob()) return 0;
  CDataPrintJob* job = cache.JobRecord();
  auto send = [&] {
    DWORD count = 0;
    while (job->Command(&count)) job->Sent(writeLimit ? std::min(count, writeLimit) : count);
    cache.AtQuietPoint();
  };
  std::size_t offset = 0;
  for (int idle = 0; offset < size && idle < 4;) {
    const DWORD n = static_cast<DWORD>(std::min<std::size_t>(chunk, size - offset));
    cache.FeedJobData(data + offset, n);
    send();
    const DWORD taken = job->TakeConsumed();
    offset += taken;
    idle = taken ? 0 : idle + 1;
  }
  job->Flush();
  send();
  return 0;
}
