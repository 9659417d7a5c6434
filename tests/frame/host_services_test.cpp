// What the running program asks of its host beyond frames and input: the
// pointer's look, and the store's files offered through the save dialog.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/Global.h"
#include "frame/GameClient.h"
#include "frame/Preloader.h"
#include "frame/StartupClasses.h"
#include "codec/zlib.h"
#include "game/OsvarWrapper.h"
#include "graphics/SaveFileOffer.h"
#include "runtime/display/registry.h"
#include "runtime/trace.h"
#include "store/SaveFileList.h"
#include "support/recording_host.h"

namespace {

using rt::CursorKind;

class HostServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Global::resetForTests();
    OsvarWrapper::resetForTests();
    rt::Registry::global().clear();
  }
  void TearDown() override {
    SaveFileItem::setSaveDialog({});
    SaveFileOffer::setFolder("");
    rt::Registry::global().clear();
  }
  rt::TraceCapture trace;
};

TEST_F(HostServicesTest, TheHandShowsOverThePlayButtonAndTheHostHearsOnlyChanges) {
  test::RecordingHost host;
  GameClient client(640, 480, GameClient::Download::completeAtStart);
  client.start(host);
  for (int i = 0; i < 144; ++i) client.frame();
  auto button = client.preloader()->playbt;
  ASSERT_TRUE(button);
  EXPECT_TRUE(host.cursors.empty());  // the arrow from the start

  client.pointer(rt::PointerKind::move, 320, 240);
  client.pointer(rt::PointerKind::move, 322, 241);
  client.frame();
  EXPECT_EQ(host.cursors, std::vector<CursorKind>{CursorKind::hand});
  client.pointer(rt::PointerKind::move, 20, 20);
  EXPECT_EQ(host.cursors, (std::vector<CursorKind>{CursorKind::hand, CursorKind::arrow}));

  // A button that stops taking the hand under a still pointer gives the
  // arrow back with the next frame.
  client.pointer(rt::PointerKind::move, 320, 240);
  button->setUseHandCursor(false);
  client.frame();
  EXPECT_EQ(host.cursors,
            (std::vector<CursorKind>{CursorKind::hand, CursorKind::arrow, CursorKind::hand, CursorKind::arrow}));
}

TEST_F(HostServicesTest, AStoreSaveToFileReachesTheSaveFileOffer) {
  const auto folder = std::filesystem::temp_directory_path() / ("morvanis_store_offer_" + std::to_string(::getpid()));
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  SaveFileOffer::setFolder(folder.string());
  registerStartupClasses(rt::Registry::global());

  SaveFileList list;
  list.createList("Level", "Parts", 1);
  list.openSaveItemToFile(0);

  std::ifstream in(folder / "Level0Parts.sol", std::ios::binary);
  ASSERT_TRUE(in) << "nothing written";
  const codec::Bytes written{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(written, list.I[0]->getDataPool()->getByteArray());
  EXPECT_TRUE(codec::decodeBlob(written).get("partList").isArray());
  // The offer's completion reaches the item.
  EXPECT_TRUE(list.isItemLoaded(0));
  EXPECT_TRUE(list.isItemSavedToTextFile(0));
  std::filesystem::remove_all(folder);
}

}  // namespace
