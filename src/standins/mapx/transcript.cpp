// The transcript of member sets and method calls, and the recording helpers.
#include "standins/mapx/transcript.h"

#include "platform/text.h"
#include "standins/mapx/map.h"

namespace standins::mapx {

// A set prints only its first value, or nothing when values is empty; a call joins every value
// with ", ". For example, path "MapDisplay.Layers", member "Add" and values {"a", "b"} give
// MapDisplay.Layers.Add(a, b).
std::string TranscriptEntry::text() const {
  // An empty path gives the member alone, with no leading dot.
  std::string s = path.empty() ? member : path + "." + member;
  if (kind == Kind::Set) return s + " = " + (values.empty() ? std::string() : values.front());
  s += '(';
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) s += ", ";
    s += values[i];
  }
  return s + ')';
}

std::vector<std::string> Transcript::texts() const {
  std::vector<std::string> out;
  for (const TranscriptEntry& e : entries_) out.push_back(e.text());
  return out;
}

std::vector<std::string> Transcript::textsUnder(std::string_view prefix) const {
  std::vector<std::string> out;
  // Only the path is matched against the prefix, not the member, and the entries keep their
  // recorded order.
  for (const TranscriptEntry& e : entries_)
    if (platform::istartsWith(e.path, prefix)) out.push_back(e.text());
  return out;
}

Transcript& transcript() {
  // The function-local static is built on first use and shared by every recorder; tests empty it
  // with clear().
  static Transcript t;
  return t;
}

std::string Place::path(std::string_view loose) const {
  // An owned part builds its path from its owner's current path, so the path follows the owner at
  // the time of the call.
  if (!owner_) return std::string(loose);
  return owner_->sitePath() + "." + member_;
}

namespace {

// Objects of a map by their path, free ones by class name.
std::string argText(const platform::Variant& v) {
  // Objects that are Sites are written by their path; every other value goes through valueText.
  if (v.isObject())
    if (const auto* site = dynamic_cast<const Site*>(v.toObject().get())) return site->sitePath();
  return valueText(v);
}

void changed(const Site& site) {
  // A site with no map is still recorded but notifies nothing.
  if (MapObject* map = site.siteMap()) map->changed();
}

}  // namespace

void recordSet(const Site& site, std::string_view member, const platform::Variant& value) {
  // The entry is added before the map hears of the change.
  transcript().add(
      {TranscriptEntry::Kind::Set, site.sitePath(), std::string(member), {argText(value)}});
  changed(site);
}

void recordSetText(const Site& site, std::string_view member, std::string text) {
  transcript().add(
      {TranscriptEntry::Kind::Set, site.sitePath(), std::string(member), {std::move(text)}});
  changed(site);
}

void recordCall(const Site& site, std::string_view member, Args args, Effect effect) {
  TranscriptEntry e{TranscriptEntry::Kind::Call, site.sitePath(), std::string(member), {}};
  for (const platform::Variant& a : args) e.values.push_back(argText(a));
  transcript().add(std::move(e));
  // Effect::Reads records the call without telling the map.
  if (effect == Effect::Changes) changed(site);
}

}  // namespace standins::mapx
