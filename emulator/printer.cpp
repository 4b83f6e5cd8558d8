#include "printer.h"

#include "panel_png.h"

namespace t65emu {

PrinterState Printer::State() const {
    std::lock_guard lock(mutex_);
    return state_;
}

void Printer::Update(const std::function<void(PrinterState&)>& change) {
    std::lock_guard lock(mutex_);
    change(state_);
    changed_.notify_all();
}

void Printer::SetPictureDir(std::string dir) {
    std::lock_guard lock(mutex_);
    pictureDir_ = std::move(dir);
}

void Printer::Accept(DecodedStream job) {
    std::lock_guard lock(mutex_);
    ++jobs_;
    if (!pictureDir_.empty()) {
        std::string error;
        const std::string prefix = "job" + std::to_string(jobs_) + "-";
        for (auto* write : {&WritePanelPngs, &WriteCardPreviews}) {
            auto written = write(job, pictureDir_, prefix, &error);
            pictures_.insert(pictures_.end(), written.begin(), written.end());
        }
        if (!error.empty()) errors_.push_back({0, error});
    }
    for (Card& card : job.cards) {
        ++state_.cardCount;
        if (!card.tracks.empty()) {
            state_.magTracks = {};
            for (const MagTrack& t : card.tracks)
                if (t.text) state_.magTracks[t.track - '1'] = *t.text;
        }
        cards_.push_back(std::move(card));
    }
    errors_.insert(errors_.end(), job.errors.begin(), job.errors.end());
    changed_.notify_all();
}

void Printer::Fault(std::size_t offset, std::string message) {
    std::lock_guard lock(mutex_);
    errors_.push_back({offset, std::move(message)});
    changed_.notify_all();
}

std::vector<Card> Printer::Cards() const {
    std::lock_guard lock(mutex_);
    return cards_;
}

std::vector<DecodeError> Printer::Errors() const {
    std::lock_guard lock(mutex_);
    return errors_;
}

std::vector<std::string> Printer::Pictures() const {
    std::lock_guard lock(mutex_);
    return pictures_;
}

bool Printer::WaitForCards(std::size_t n, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return cards_.size() >= n; });
}

}  // namespace t65emu
