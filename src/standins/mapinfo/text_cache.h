// A bounded cache of values by exact text, for the interpreter's parses. Limits: a number of
// entries that grows, up to a fixed limit, only while the texts that come back outnumber the
// room; single thread; a value found is valid only until the next insert or clear (copy it
// out, e.g. a shared_ptr, before anything else may insert).
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace standins::mapinfo {

// A text with its hash, computed once for a look-up and the insert after it.
struct HashedText {
  explicit HashedText(std::string_view t) : text(t), hash(std::hash<std::string_view>{}(t)) {}
  std::string_view text;
  size_t hash;
};

// Holds at most `capacity` (at least 1) entries. When full, a new entry takes the place of the
// first one the clock hand finds not looked up since it last passed (second chance): texts sent
// again and again stay, and the departing entry's text storage is reused, so a full cache pays no
// allocation and no hashing to make room. The index is open addressing with linear probing
// over twice the capacity, deletions shifting later entries back (no tombstones).
//
// A work that sends the same texts again and again, more of them than the cache holds (a grid
// of 1000 layers asks the same questions of each layer, each load), would find none of them:
// each departs before it comes back. The cache remembers the hashes of departed texts (a
// filter of bits, forgotten after `limit` departures); when a quarter of the texts of a run of
// `capacity` inserts had departed before, the capacity grows fourfold, up to `limit`. Texts that
// never come back (false returns are at most one in eight) never grow it.
template <class V>
class TextCache {
 public:
  explicit TextCache(size_t capacity, size_t limit = 0)
      : capacity_(capacity), limit_(std::max(capacity, limit)), index_(slotsFor(capacity), 0) {}

  size_t size() const noexcept { return entries_.size(); }
  size_t capacity() const noexcept { return capacity_; }
  size_t limit() const noexcept { return limit_; }

  // The value stored for key.text, or null.
  V* find(const HashedText& key) noexcept {
    for (size_t i = key.hash & mask();; i = (i + 1) & mask()) {
      const uint32_t slot = index_[i];
      if (slot == kEmpty) return nullptr;
      Entry& e = entries_[slot - 1];
      if (e.hash == key.hash && e.text == key.text) {
        e.used = true;
        return &e.value;
      }
    }
  }

  // Stores value for key.text, which the cache must not hold; answers the stored value.
  V& insert(const HashedText& key, V value) {
    if (entries_.size() == capacity_ && capacity_ < limit_) noteReturn(key.hash);
    size_t k;
    if (entries_.size() < capacity_) {
      k = entries_.size();
      entries_.emplace_back();
    } else {
      k = victim();
      unlink(k);
      if (capacity_ < limit_) noteDeparture(entries_[k].hash);
    }
    Entry& e = entries_[k];
    e.text.assign(key.text);
    e.hash = key.hash;
    e.value = std::move(value);
    e.used = false;
    size_t i = key.hash & mask();
    while (index_[i] != kEmpty) i = (i + 1) & mask();
    index_[i] = static_cast<uint32_t>(k + 1);
    return e.value;
  }

  // Forgets every entry; the capacity stays what the work made it.
  void clear() noexcept {
    entries_.clear();
    std::fill(index_.begin(), index_.end(), kEmpty);
    hand_ = 0;
    forgetDepartures();
  }

 private:
  static constexpr uint32_t kEmpty = 0;  // else the entry's position + 1

  struct Entry {
    std::string text;
    size_t hash = 0;
    V value{};
    bool used = false;  // looked up since the clock hand last passed
  };

  static size_t slotsFor(size_t capacity) {
    size_t n = 16;
    while (n < 2 * capacity) n *= 2;
    return n;
  }
  size_t mask() const noexcept { return index_.size() - 1; }

  // The entry to give up: the hand moves past entries used since its last pass, clearing
  // their mark, and stops at the first one unused.
  size_t victim() noexcept {
    for (;;) {
      Entry& e = entries_[hand_];
      const size_t k = hand_;
      hand_ = (hand_ + 1) % capacity_;
      if (!e.used) return k;
      e.used = false;
    }
  }

  // Takes entry k out of the index, moving back the entries of its probe run that would no
  // longer be found past the gap.
  void unlink(size_t k) noexcept {
    size_t gap = entries_[k].hash & mask();
    while (index_[gap] != k + 1) gap = (gap + 1) & mask();
    index_[gap] = kEmpty;
    for (size_t j = (gap + 1) & mask(); index_[j] != kEmpty; j = (j + 1) & mask()) {
      const size_t home = entries_[index_[j] - 1].hash & mask();
      // The entry at j stays when its home lies cyclically in (gap, j].
      const bool stays = gap < j ? (home > gap && home <= j) : (home > gap || home <= j);
      if (stays) continue;
      index_[gap] = index_[j];
      index_[j] = kEmpty;
      gap = j;
    }
  }

  // The departed texts' bit in the filter: eight bits a text of the limit.
  size_t departureBit(size_t hash) const noexcept { return (hash >> 3) % (departed_.size() * 64); }

  void noteDeparture(size_t hash) {
    if (departed_.empty()) departed_.assign((limit_ * 8 + 63) / 64, 0);
    const size_t bit = departureBit(hash);
    departed_[bit / 64] |= uint64_t{1} << (bit % 64);
    if (++departures_ >= limit_) {
      std::fill(departed_.begin(), departed_.end(), 0);
      departures_ = 0;
    }
  }

  // A text inserted into a full cache: when it had departed before, a return. When a quarter
  // of a run of `capacity` inserts are returns, the capacity grows fourfold.
  void noteReturn(size_t hash) {
    ++inserts_;
    if (departed_.empty()) return;
    const size_t bit = departureBit(hash);
    if (departed_[bit / 64] & (uint64_t{1} << (bit % 64))) ++returns_;
    if (4 * returns_ >= capacity_) {
      grow();
    } else if (inserts_ >= capacity_) {
      inserts_ = 0;
      returns_ = 0;
    }
  }

  void grow() {
    capacity_ = std::min(limit_, 4 * capacity_);
    index_.assign(slotsFor(capacity_), kEmpty);
    for (size_t k = 0; k < entries_.size(); ++k) {
      size_t i = entries_[k].hash & mask();
      while (index_[i] != kEmpty) i = (i + 1) & mask();
      index_[i] = static_cast<uint32_t>(k + 1);
    }
    inserts_ = 0;
    returns_ = 0;
  }

  void forgetDepartures() noexcept {
    std::fill(departed_.begin(), departed_.end(), 0);
    departures_ = inserts_ = returns_ = 0;
  }

  size_t capacity_;
  size_t limit_;
  // Grows as entries come, up to capacity_ (a session that sends few texts never holds room
  // for all of them), then entries are reused in place.
  std::vector<Entry> entries_;
  std::vector<uint32_t> index_;
  size_t hand_ = 0;
  std::vector<uint64_t> departed_;  // the filter of departed texts' hashes, made on first use
  size_t departures_ = 0;           // since the filter was last emptied
  size_t inserts_ = 0;              // into a full cache, since the capacity last changed
  size_t returns_ = 0;              // of those, texts that had departed
};

}  // namespace standins::mapinfo
