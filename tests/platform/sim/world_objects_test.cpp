/*
 * Plays a client that asks a simulated world for objects by type and radius. The fixture opens a
 * connection, defines the data block and registers a callback; a request is answered when the
 * world dispatches, and the callback stores the replies for the test to check. The block's layout
 * follows the order of the definition calls.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/sim/sim_connect.h"
#include "platform/sim/world.h"

namespace sim {
namespace {

// Replies to requests by type, as a client sees them.
struct ByTypeRecorder {
  struct Reply {
    ObjectId object;
    uint32_t entry, out_of, data_size;
    std::vector<uint8_t> data;
  };
  std::vector<Reply> replies;
  static void Proc(const Recv* m, uint32_t size, void* context) {
    // Other messages reach the same callback and are skipped, so replies holds answers to requests
    // by type only.
    if (m->id != RecvId::SimObjectDataByType) return;
    auto* self = static_cast<ByTypeRecorder*>(context);
    const auto* d = static_cast<const RecvSimObjectData*>(m);
    ASSERT_EQ(size, sizeof(RecvSimObjectData) + d->data_size);
    // The bytes are copied into the reply so the test can read them after the dispatch has ended.
    self->replies.push_back({d->object_id, d->entry_number, d->out_of, d->data_size,
                             std::vector<uint8_t>(d->Data(), d->Data() + d->data_size)});
  }
};

class WorldObjects : public ::testing::Test {
 protected:
  void SetUp() override {
    world.Bind();
    ASSERT_EQ(Open(&h, "test", nullptr, 0, nullptr, 0), kOk);
    // These three calls fix the offsets used below: latitude as an 8-byte double at 0, the
    // 256-byte text at 8, and three doubles at 264, 288 bytes in all. Changing their order or
    // types moves those offsets.
    AddToDataDefinition(h, 1, "PLANE LATITUDE", "degrees");
    AddToDataDefinition(h, 1, "ATC ID", nullptr, DataType::String256);
    AddToDataDefinition(h, 1, "NAV VOR LATLONALT:1", nullptr, DataType::LatLonAlt);
    CallDispatch(h, ByTypeRecorder::Proc, &rec);
    world.SetVariable("PLANE LATITUDE", 50, "degrees");
    world.SetVariable("PLANE LONGITUDE", 8, "degrees");
    world.SetText("ATC ID", "OWN");
    world.SetLatLonAlt("NAV VOR LATLONALT:1", 50.5, 8.5, 100);
  }
  uint32_t Add(SimObjectType type, double lat, double lon, const char* atc) {
    const uint32_t id = world.AddObject(type);
    world.SetObjectVariable(id, "PLANE LATITUDE", lat, "degrees");
    world.SetObjectVariable(id, "PLANE LONGITUDE", lon, "degrees");
    world.SetObjectText(id, "ATC ID", atc);
    return id;
  }
  World world;
  Handle h = nullptr;
  ByTypeRecorder rec;
};

TEST_F(WorldObjects, RequestsByTypeFindObjectsWithinTheRadius) {
  Add(SimObjectType::Aircraft, 50.5, 8.0, "NEAR");
  Add(SimObjectType::Aircraft, 53.0, 8.0, "FAR");
  Add(SimObjectType::Helicopter, 50.1, 8.0, "HELI");
  // The radius is in metres. NEAR lies half a degree of latitude away, about 56 km, and is inside;
  // FAR at three degrees, about 334 km, is not. HELI is close enough but of another type.
  RequestDataOnSimObjectType(h, 7, 1, 148160, SimObjectType::Aircraft);
  world.Dispatch();
  ASSERT_EQ(rec.replies.size(), 2u);  // the user aircraft and NEAR
  EXPECT_EQ(rec.replies[0].object, kObjectIdUser);
  EXPECT_EQ(rec.replies[0].out_of, 2u);
  EXPECT_EQ(rec.replies[0].data_size, 8u + 256u + 24u);
  EXPECT_STREQ(reinterpret_cast<const char*>(rec.replies[1].data.data() + 8), "NEAR");
  double vor_lat;
  std::memcpy(&vor_lat, rec.replies[0].data.data() + 264, 8);
  EXPECT_EQ(vor_lat, 50.5);  // station positions belong to the user aircraft only
  std::memcpy(&vor_lat, rec.replies[1].data.data() + 264, 8);
  EXPECT_EQ(vor_lat, 0.0);
}

TEST_F(WorldObjects, NoMatchGivesOneEmptyReplyAndALimitCutsBlocks) {
  RequestDataOnSimObjectType(h, 7, 1, 148160, SimObjectType::Helicopter);
  world.Dispatch();
  ASSERT_EQ(rec.replies.size(), 1u);
  EXPECT_EQ(rec.replies[0].out_of, 0u);
  EXPECT_EQ(rec.replies[0].entry, 0u);
  // Without a match the block still has its full 288 bytes, all zero; out_of 0 tells it from a
  // real answer.
  EXPECT_EQ(rec.replies[0].data, std::vector<uint8_t>(288, 0));
  world.SetReplyLimit(10);
  // Radius 0 still finds the user aircraft. The earlier reply stays in the list, so this one is
  // the second, cut from 288 bytes to 10.
  RequestDataOnSimObjectType(h, 7, 1, 0, SimObjectType::Aircraft);
  world.Dispatch();
  ASSERT_EQ(rec.replies.size(), 2u);
  EXPECT_EQ(rec.replies[1].data_size, 10u);
}

TEST_F(WorldObjects, RefusedOpen) {
  world.SetRefuseOpen(true);
  // Starts as a non-null marker, to show that a refused Open sets the handle to null.
  Handle other = reinterpret_cast<Handle>(1);
  EXPECT_FALSE(Succeeded(Open(&other, "x", nullptr, 0, nullptr, 0)));
  EXPECT_EQ(other, nullptr);
}

}  // namespace
}  // namespace sim
