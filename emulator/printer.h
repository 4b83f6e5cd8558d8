// The device shared by all connections: its state, the cards it printed and
// what it could not accept. Safe to use from a test thread while a server
// thread feeds it.
//
// Printing happens on the printer's own thread, card by card and step by
// step (the card feed, then each panel), each step taking state.slowMs. An
// error that stops printing (see StopsPrinting) holds the printer before its
// next step: cards received meanwhile wait in its queue, and clearing the
// error lets it go on where it stood, so no card is lost or printed twice.
// A side's panel set is taken from the ribbon before its first panel; an
// empty ribbon raises "ribbon-out".
//
// Control from tests:
//   printer.Raise("card-jam");              // or a number: Raise("15")
//   printer.WaitHeld(10s);                  // the printer stands at the error
//   printer.Clear();                        // goes on printing
//   printer.WaitForCards(n, 10s);
//   printer.Update([](PrinterState& s) { s.slowMs = 200; });  // slow, busy, deaf...
// The same controls reach a running emulator as control lines on its port
// (see Session).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "card_model.h"
#include "printer_state.h"

namespace t65emu {

class Printer {
 public:
  explicit Printer(PrinterState initial = {});
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // The state as set; Reported() is what the status answer shows (Busy and
  // Print while cards are being printed).
  PrinterState State() const;
  PrinterState Reported() const;
  void Update(const std::function<void(PrinterState&)>& change);

  // Raises a named or numbered error; empty, or the reason it was refused.
  std::string Raise(const std::string& nameOrNumber);
  // Clears the standing error and an open cover. Clearing "ribbon-out" with
  // an empty ribbon puts in a new one.
  void Clear();

  // Panel pictures of every accepted job go here when set, numbered on
  // from the pictures already there so that none is written over.
  void SetPictureDir(std::string dir);
  // Every fault goes to this log as it is found, when set.
  void SetLog(std::FILE* log);

  // A decoded job: its errors are kept at once, its cards are queued for
  // printing (card counter, magnetic data of the last card, pictures of the
  // job when its last card is out).
  void Accept(DecodedStream job);
  void Fault(std::size_t offset, std::string message);
  // The host cancelled: cards not yet out are dropped, a card being printed
  // is ejected unfinished.
  void Cancel();

  // The cards printed so far, in order. A printer that runs for long keeps
  // them without their panels' dot lines (its pictures hold them), so that
  // its memory stays the same however many cards it prints.
  std::vector<Card> Cards() const;
  void KeepCardPixels(bool keep);
  std::vector<DecodeError> Errors() const;
  std::vector<std::string> Pictures() const;
  // Cards received and not yet out, the one being printed included.
  std::size_t CardsWaiting() const;

  // Each waits until its condition holds; false on time-out.
  bool WaitForCards(std::size_t n, std::chrono::milliseconds timeout) const;
  bool WaitIdle(std::chrono::milliseconds timeout) const;  // nothing waiting, pictures written
  bool WaitHeld(std::chrono::milliseconds timeout) const;  // standing at an error with cards waiting

  // Ends printing: the cards that can go are printed without their delays,
  // those held by an error stay unprinted. Later jobs are not printed.
  void Stop();

 private:
  struct Job {
    DecodedStream stream;
    int number = 0;
    std::size_t printed = 0;  // cards of the stream that are out
  };

  // The engine thread and its steps; each runs with the lock held and
  // gives it up only while it waits.
  void Run();
  bool PrintCard(std::unique_lock<std::mutex>& lock, const Card& card, std::uint64_t generation);
  bool Step(std::unique_lock<std::mutex>& lock, std::uint64_t generation);
  bool WaitWhileStopped(std::unique_lock<std::mutex>& lock, std::uint64_t generation);
  void WritePictures(const Job& job, std::unique_lock<std::mutex>& lock);
  bool Stopped() const;                // an error stops printing
  void Log(const DecodeError& fault);  // with the lock held

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  PrinterState state_;
  std::string pictureDir_;
  std::FILE* log_ = nullptr;
  std::vector<Card> cards_;
  bool keepPixels_ = true;
  std::vector<DecodeError> errors_;
  std::vector<std::string> pictures_;
  int jobs_ = 0;

  std::deque<Job> queue_;         // the front job is the one being printed
  std::uint64_t generation_ = 0;  // raised by every cancel
  bool waitingAtError_ = false;
  bool finishing_ = false;  // the pictures of a printed job are being written
  bool stopping_ = false;
  std::thread engine_;
};

}  // namespace t65emu
