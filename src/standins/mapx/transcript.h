// The MapX stand-in's transcript: every member set and method call on a map's objects (the
// map, its title, layer list, layers, styles, fonts, label properties and datasets), with
// the object's path at the time of the call, so tests can assert what a copy changed. Also
// the Site a part of a map reports its path and changes through.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/variant.h"
#include "standins/mapx/errors.h"

namespace standins::mapx {

class MapObject;

struct TranscriptEntry {
  enum class Kind { Set, Call };
  Kind kind = Kind::Set;
  std::string path;                 // MapDisplay.Layers(2 "Roads").Style
  std::string member;               // as the model names it: LineColor, Add
  std::vector<std::string> values;  // the value set, or the call's arguments (valueText)

  // `path.member = value` or `path.member(arg, arg)`.
  std::string text() const;
};

class Transcript {
 public:
  void add(TranscriptEntry entry) { entries_.push_back(std::move(entry)); }
  const std::vector<TranscriptEntry>& entries() const { return entries_; }
  // Every entry's text, in order.
  std::vector<std::string> texts() const;
  // The texts of the entries whose path starts with prefix.
  std::vector<std::string> textsUnder(std::string_view prefix) const;
  void clear() { entries_.clear(); }

 private:
  std::vector<TranscriptEntry> entries_;
};

// The one transcript of the stand-in.
Transcript& transcript();

// Something in a map's tree of objects: it knows its path and the map it belongs to.
class Site {
 public:
  virtual std::string sitePath() const = 0;
  // The map it is part of, or nullptr (a free object, or one removed from its map).
  virtual MapObject* siteMap() const = 0;

 protected:
  ~Site() = default;
};

// A part's place in its owner: the owner and the member that reaches the part. The owner
// detaches its parts when it goes, so a part held on its own becomes free.
class Place {
 public:
  Place(const Site* owner, std::string member) : owner_(owner), member_(std::move(member)) {}
  // owner.member, or `loose` when the part has no owner.
  std::string path(std::string_view loose) const;
  MapObject* map() const { return owner_ ? owner_->siteMap() : nullptr; }
  const Site* owner() const { return owner_; }
  void detach() { owner_ = nullptr; }

 private:
  const Site* owner_;
  std::string member_;
};

// Records a set or a call made on site, and tells its map that it changed (unless the call
// changes nothing on the map: a pick dialog's own sets report themselves, an export draws).
enum class Effect { Changes, Reads };
void recordSet(const Site& site, std::string_view member, const platform::Variant& value);
// A set whose value is already written out (an object by its path).
void recordSetText(const Site& site, std::string_view member, std::string valueText);
void recordCall(const Site& site, std::string_view member, Args args = {},
                Effect effect = Effect::Changes);

}  // namespace standins::mapx
