// ListImages: adding pictures and finding them by key or index.
#include "platform/controls/imagelist.h"

#include "platform/automation/error.h"

namespace platform::controls {

const ListImage& ListImages::add(std::string key, Picture picture) {
  // An empty key skips the uniqueness check, so any number of images can be added without a key.
  if (!key.empty() && contains(key)) raise(err::kKeyNotUnique);
  const auto index = static_cast<int32_t>(images_.size()) + 1;
  images_.push_back({key, std::move(picture), index});
  // The map stores the 0-based position in images_; an image without a key can be found only by
  // its index.
  if (!key.empty()) byKey_.emplace(std::move(key), images_.size() - 1);
  return images_.back();
}

const ListImage& ListImages::item(const Variant& keyOrIndex) const {
  if (keyOrIndex.isString()) {
    auto it = byKey_.find(keyOrIndex.toString());
    if (it == byKey_.end()) raise(err::kElementNotFound);
    return images_[it->second];
  }
  // With three images, only 1 to 3 are found; 0 or 4 raise kElementNotFound.
  const int32_t index = keyOrIndex.toLong();
  if (index < 1 || index > count()) raise(err::kElementNotFound);
  return images_[static_cast<size_t>(index - 1)];
}

}  // namespace platform::controls
