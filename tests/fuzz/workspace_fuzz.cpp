// libFuzzer target: the workspace view on any file. The input is the workspace file's bytes;
// the program's layer window (started once on the sample workspace and kept open between
// inputs) loads it into the view (~vqWorTemp) from a catalog entry, as a double-click on the
// entry does, and saves the view back unedited. A file the view loaded
// must come back byte for byte, without a word to the user: anything else aborts the run, its
// input kept as a finding.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "catalogs/services.h"
#include "core/state.h"
#include "platform/controls/treeview.h"
#include "platform/os/dialogs.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

std::string readBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Loads the file into the view and saves the view; aborts when the file changed.
void loadAndSave(const fs::path& file, const std::string& bytes) {
  using platform::controls::TreeView;
  TreeView& tree = tessaly::layerForm().control<TreeView>("TV1");
  platform::controls::Node& entry = tree.nodes().add({}, platform::controls::kTvwLast,
                                                     "fuzz workspace", file.string());
  entry.setTag(file.string());
  const bool loaded = tessaly::LoadWorkspaceView(&entry);
  tree.nodes().remove(platform::Variant(std::string("fuzz workspace")));
  if (!loaded) return;
  const size_t asked = platform::os::scriptedDialogs().requests().size();
  tessaly::SaveWorkspaceView();
  if (platform::os::scriptedDialogs().requests().size() != asked) {
    std::fprintf(stderr, "the workspace view's save of the file it loaded told the user something\n");
    std::abort();
  }
  if (readBytes(file) == bytes) return;
  std::fprintf(stderr, "the workspace view's save changed the file it loaded\n");
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const fs::path file = tessaly::fuzz::programFolder() / "fuzz.wor";
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  tessaly::fuzz::runInOpenProgram([&] {
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    loadAndSave(file, bytes);
  });
  return 0;
}
