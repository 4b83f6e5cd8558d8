// The device shared by all connections: its state, the cards it printed and
// what it could not accept. Safe to use from a test thread while a server
// thread feeds it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "card_model.h"
#include "printer_state.h"

namespace t65emu {

class Printer {
public:
    explicit Printer(PrinterState initial = {}) : state_(std::move(initial)) {}

    PrinterState State() const;
    void Update(const std::function<void(PrinterState&)>& change);

    // Panel pictures of every accepted job go here when set.
    void SetPictureDir(std::string dir);

    // A decoded job: its cards are printed (card counter, magnetic data of the
    // last card) and its errors kept.
    void Accept(DecodedStream job);
    void Fault(std::size_t offset, std::string message);

    std::vector<Card> Cards() const;
    std::vector<DecodeError> Errors() const;
    std::vector<std::string> Pictures() const;

    // Waits until at least n cards were printed; false on time-out.
    bool WaitForCards(std::size_t n, std::chrono::milliseconds timeout) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    PrinterState state_;
    std::string pictureDir_;
    std::vector<Card> cards_;
    std::vector<DecodeError> errors_;
    std::vector<std::string> pictures_;
    int jobs_ = 0;
};

}  // namespace t65emu
