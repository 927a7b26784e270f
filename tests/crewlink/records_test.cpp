/*
 * Pins the byte layout of the link and flight records, the cutting of a stream back into records,
 * and the parsing of port and address texts. Encoded bytes are compared with a literal array or
 * with the fixture's own encoder, so an encoder and decoder that drift together still fail.
 */
#include "crewlink/records.h"

#include <gtest/gtest.h>

#include <vector>

#include "crewlink/channels.h"
#include "link_fixture.h"

namespace crewlink {
namespace {

TEST(LinkRecords, LinkRecordIsTheTwentyFourLittleEndianBytes) {
  uint8_t bytes[kLinkRecordSize];
  EncodeLinkRecord({1, 3, 0.5, 0}, bytes);
  // Type fills bytes 0-3, index 4-7, value 8-15 and the last field 16-23. 0.5 is
  // 0x3FE0000000000000 as a double, so its only nonzero bytes, E0 and 3F, land at 14 and 15.
  const uint8_t expected[24] = {0x01, 0, 0,    0,    0x03, 0, 0, 0, 0, 0, 0, 0,
                                0,    0, 0xE0, 0x3F, 0,    0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(0, std::memcmp(bytes, expected, 24));
  uint8_t key[kLinkRecordSize];
  EncodeLinkRecord({24, -1, 5, 65752}, key);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(key), 24), testing::LinkBytes(24, -1, 5, 65752));
  const LinkRecord back = DecodeLinkRecord(bytes);
  EXPECT_EQ(back.type, 1);
  EXPECT_EQ(back.index, 3);
  EXPECT_EQ(back.value, 0.5);
}

TEST(LinkRecords, FlightRecordLayout) {
  FlightRecord r;
  for (int i = 0; i < kFlightValueCount; ++i) r.values[i] = i + 1.25;
  r.flag = 1;
  uint8_t bytes[kFlightRecordSize];
  EncodeFlightRecord(r, bytes);
  double values[15];
  for (int i = 0; i < 15; ++i) values[i] = i + 1.25;
  EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 136), testing::FlightBytes(values, 1));
  const FlightRecord back = DecodeFlightRecord(bytes);
  // The test never sets the type: 23 has to come from the record's default or the codec.
  EXPECT_EQ(back.type, 23);
  EXPECT_EQ(back.values[14], 15.25);
  EXPECT_EQ(back.flag, 1);
}

TEST(LinkRecords, StreamRecordsAreFramedAcrossReceives) {
  std::string stream =
      testing::LinkBytes(1, 0, 1, 0) + testing::LinkBytes(1, 1, 2, 0) + testing::LinkBytes(8, 0, 1, 0);
  const auto* data = reinterpret_cast<const uint8_t*>(stream.data());
  // One receive of 48 bytes, then cuts at 10 + 38, byte by byte, and a cut inside the last record.
  for (const std::vector<size_t>& cuts :
       {std::vector<size_t>{48, 24}, {10, 38, 24}, {1, 1, 1, 69}, {23, 1, 47, 1}, {72}}) {
    // A fresh assembler for each list, since leftover bytes carry over between feeds. Every list
    // adds up to 72 bytes, three records.
    StreamAssembler a;
    std::vector<LinkRecord> got;
    size_t at = 0;
    for (size_t n : cuts) {
      // With {23, 1, 47, 1} the first feed yields nothing, the second completes record one, the
      // third completes record two and keeps 23 bytes.
      a.Feed(data + at, n, [&](const uint8_t* r) { got.push_back(DecodeLinkRecord(r)); });
      at += n;
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[1].index, 1);
    EXPECT_EQ(got[1].value, 2);
    EXPECT_EQ(got[2].type, 8);
  }
}

TEST(LinkConfig, PortAndAddressTexts) {
  EXPECT_EQ(ParsePortText("5000"), 5000);
  // Leading digits count and the rest is ignored; text without a number gives 0.
  EXPECT_EQ(ParsePortText("5000abc"), 5000);
  EXPECT_EQ(ParsePortText("abc"), 0);
  EXPECT_EQ(ParsePortText(" 5000"), 5000);
  EXPECT_EQ(ParsePortText(""), 0);
  uint32_t a;
  EXPECT_TRUE(net::ParseIpv4("127.0.0.2", &a));
  EXPECT_FALSE(net::ParseIpv4("", &a));
  // Unlike the port, an address must match to its last character, so a leftover carriage return
  // refuses it.
  EXPECT_FALSE(net::ParseIpv4("127.0.0.2\r", &a));
  EXPECT_FALSE(net::ParseIpv4("peer.example", &a));
  EXPECT_FALSE(net::ParseIpv4("255.255.255.256", &a));
}

}  // namespace
}  // namespace crewlink
