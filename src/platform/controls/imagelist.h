// The image list: a non-visual control holding pictures by key for the tree's node icons.
// ListImages are kept in the order they were added (Index is 1-based) and found by key or
// index; keys are compared with regard to case, as the tree's keys are.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>

#include "platform/controls/control.h"
#include "platform/controls/form.h"
#include "platform/controls/picture.h"

namespace platform::controls {

struct ListImage {
  std::string key;  // "" when added without a key
  Picture picture;
  int32_t index = 0;  // 1-based position in ListImages
};

class ListImages {
 public:
  // Appends a picture. A key already present raises 35602 and adds nothing.
  const ListImage& add(std::string key, Picture picture);
  // By key (a text) or by 1-based index (a number); an unknown one raises 35601.
  const ListImage& item(const Variant& keyOrIndex) const;
  bool contains(std::string_view key) const { return byKey_.find(key) != byKey_.end(); }
  int32_t count() const { return static_cast<int32_t>(images_.size()); }

 private:
  std::deque<ListImage> images_;  // a deque keeps references to earlier images valid
  std::map<std::string, size_t, std::less<>> byKey_;
};

class ImageList : public Control {
 public:
  ImageList(Form& form, const ControlDesign& design)
      : Control(form, Kind::ImageList, design.name, design.index) {
    applyDesign(design);
  }

  ListImages& listImages() { return images_; }
  const ListImages& listImages() const { return images_; }

  // The size of the list's images in pixels. Pictures are stored as they are added.
  int32_t imageWidth() const { return imageWidth_; }
  int32_t imageHeight() const { return imageHeight_; }
  void setImageWidth(int32_t pixels) { imageWidth_ = pixels; }
  void setImageHeight(int32_t pixels) { imageHeight_ = pixels; }

 private:
  ListImages images_;
  int32_t imageWidth_ = 16;
  int32_t imageHeight_ = 16;
};

}  // namespace platform::controls
