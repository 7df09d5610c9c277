// Save-file codec: exact bytes we write, streams other writers produce, and hostile files.
#include "core/Nrbf.h"

#include "NrbfCases.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace fp::nrbf {
namespace {

using namespace cases;

// Returns the reader's result untouched, so tests can look at both `ok` and the message.
ReadResult Read(const std::vector<std::uint8_t>& bytes, SaveDatas& out) {
  return ReadSaveDatas(std::span<const std::uint8_t>(bytes.data(), bytes.size()), out);
}

// ---- Writing --------------------------------------------------------------------------------

TEST(NrbfWrite, SmallStoreHasExactDotNetLayout) {
  SaveDatas s;
  s.Money = 1000;
  s.shopID = {7};
  s.shopPrice = {250};
  // The expected bytes are spelled out without the builder, so a mistake there can't hide the same
  // mistake in the writer.
  std::vector<std::uint8_t> e;
  auto bytes = [&](std::initializer_list<int> l) {
    for (int b : l) e.push_back(static_cast<std::uint8_t>(b));
  };
  auto text = [&](std::string_view t) { e.insert(e.end(), t.begin(), t.end()); };
  // Header: root 1, header id -1, version 1.0.
  bytes({0x00, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 0, 0, 0, 0});
  // BinaryLibrary 2, name of 70 bytes.
  bytes({0x0C, 2, 0, 0, 0, 70});
  text("Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null");
  // ClassWithMembersAndTypes 1 "SaveDatas", 5 members.
  bytes({0x05, 1, 0, 0, 0, 9});
  text("SaveDatas");
  bytes({5, 0, 0, 0, 5});
  text("Money");
  bytes({6});
  text("shopID");
  bytes({9});
  text("shopPrice");
  bytes({7});
  text("tableID");
  bytes({10});
  text("tablePrice");
  bytes({0x00, 0x03, 0x03, 0x03, 0x03, 0x08});  // Primitive, SystemClass x4, Int32
  // The type name is 126 bytes long, just short enough for a one-byte length prefix.
  for (int k = 0; k < 4; ++k) {
    bytes({126});
    text(kList);
  }
  bytes({2, 0, 0, 0});        // library id
  bytes({0xE8, 0x03, 0, 0});  // Money = 1000
  // Four references in member order, to lists 3, 4, 5 and 6, which are written after the root.
  bytes({9, 3, 0, 0, 0, 9, 4, 0, 0, 0, 9, 5, 0, 0, 0, 9, 6, 0, 0, 0});
  // SystemClassWithMembersAndTypes 3: the first list.
  bytes({0x04, 3, 0, 0, 0, 126});
  text(kList);
  bytes({3, 0, 0, 0, 6});
  text("_items");
  bytes({5});
  text("_size");
  bytes({8});
  text("_version");
  bytes({0x07, 0x00, 0x00, 0x08, 0x08, 0x08});  // PrimitiveArray, Primitive x2, Int32 x3
  // _items refers to array 7, _size is 1 and _version is 1.
  bytes({9, 7, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  // ClassWithId 4..6 reusing the metadata of 3.
  bytes({0x01, 4, 0, 0, 0, 3, 0, 0, 0, 9, 8, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  // An empty list has _size and _version 0 but still gets an array of its own.
  bytes({0x01, 5, 0, 0, 0, 3, 0, 0, 0, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  bytes({0x01, 6, 0, 0, 0, 3, 0, 0, 0, 9, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // ArraySinglePrimitive 7..10 of Int32.
  bytes({0x0F, 7, 0, 0, 0, 1, 0, 0, 0, 0x08, 7, 0, 0, 0});
  // FA is 250, the only shop price.
  bytes({0x0F, 8, 0, 0, 0, 1, 0, 0, 0, 0x08, 0xFA, 0, 0, 0});
  // Length 0, then the element type and nothing more.
  bytes({0x0F, 9, 0, 0, 0, 0, 0, 0, 0, 0x08});
  bytes({0x0F, 10, 0, 0, 0, 0, 0, 0, 0, 0x08});
  bytes({0x0B});
  EXPECT_EQ(WriteSaveDatas(s), e);
}

TEST(NrbfWrite, StoresRoundTrip) {
  struct Case {
    const char* name;
    SaveDatas save;
  };
  // Long enough that the array length needs more than one byte; the values grow to 4999 * 7919 =
  // 39587081, which still fits an Int32.
  std::vector<std::int32_t> longList(5000);
  for (std::size_t k = 0; k < longList.size(); ++k)
    longList[k] = static_cast<std::int32_t>(k * 7919);
  const Case cases[] = {
      {"AllEmpty", {}},
      {"Sample", Sample()},
      {"NegativeValues", {-50, {-1, -2}, {-300}, {}, {-7, 0, 7}}},
      {"Extremes", {INT_MIN, {INT_MAX, INT_MIN}, {0}, {INT_MIN}, {INT_MAX}}},
      {"MaxMoney", {INT_MAX, {}, {}, {}, {}}},
      {"LongLists", {42, longList, longList, {1}, longList}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto bytes = WriteSaveDatas(c.save);
    SaveDatas back;
    // Starts from a store with content, so that reading must replace and not append. With
    // AllEmpty, the old table ids have to vanish.
    back.Money = 99;
    back.tableID = {1, 2};
    const ReadResult r = Read(bytes, back);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(back, c.save);
  }
}

TEST(NrbfWrite, AppendingReusesBufferWithoutReallocating) {
  // Two bytes already in the buffer must survive, with the stream placed behind them.
  std::vector<std::uint8_t> buf = {0xAB, 0xCD};
  WriteSaveDatas(Sample(), buf);
  ASSERT_EQ(buf[0], 0xAB);
  ASSERT_EQ(buf[1], 0xCD);
  const auto whole = WriteSaveDatas(Sample());
  // With both end iterators given, std::equal also fails on a difference in length.
  EXPECT_TRUE(std::equal(whole.begin(), whole.end(), buf.begin() + 2, buf.end()));

  // clear() keeps the capacity, which already held this stream and two bytes more, so the next
  // write needs no allocation. An unchanged data pointer and capacity prove it.
  buf.clear();
  const std::uint8_t* data = buf.data();
  const std::size_t capacity = buf.capacity();
  WriteSaveDatas(Sample(), buf);
  EXPECT_EQ(buf.data(), data);
  EXPECT_EQ(buf.capacity(), capacity);
  EXPECT_EQ(buf, whole);
}

// ---- Reading streams other writers produce --------------------------------------------------

TEST(NrbfRead, ForeignStreamsDecode) {
  for (const ForeignCase& c : ForeignCases()) {
    SCOPED_TRACE(c.name);
    SaveDatas got;
    const ReadResult r = Read(c.bytes, got);
    // Stops at the first failing case, since comparing `got` after a failed read would only add
    // noise.
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(got, c.want);
  }
}

TEST(NrbfRead, GraphKeepsEveryPrimitiveType) {
  B b;
  b.Header().Lib(2);
  const char* names[] = {"b", "u8", "c",  "dec", "d",   "i16", "i32", "i64", "s8",
                         "f", "ts", "dt", "u16", "u32", "u64", "str", "ch3"};
  // Runs parallel to `names`: entry k is the type code of member k. Char (3) appears twice, for a
  // two-byte and a four-byte character.
  const int types[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 3};
  b.U8(5).I32(1).Str("Stats").I32(17);
  for (auto n : names) b.Str(n);
  // Every member is of the primitive kind; the actual types follow in the next loop.
  for (int k = 0; k < 17; ++k) b.U8(0);
  for (int t : types) b.U8(t);
  b.I32(2);
  // C3 A9 is the UTF-8 form of U+00E9. The decimal travels as text, and its 29 digits are expected
  // back unchanged.
  b.U8(1).U8(255).Bytes({0xC3, 0xA9}).Str("79228162514264337593543950335").F64(-0.125);
  // 8000 hex in two bytes must come back as -32768 and 80 hex as -128, which shows that small
  // signed types are sign-extended.
  b.Le(0x8000, 2).I32(INT_MIN).I64(LLONG_MIN).U8(0x80).F32(1.5f).I64(36000000000LL);
  b.I64(0x4000000000000001LL).Le(0xFFFF, 2).Le(0xFFFFFFFFu, 4).Le(~0ULL, 8).Str("snow");
  // Four UTF-8 bytes for U+1F3D4, a code point too large for 16 bits, so the value must be kept
  // whole.
  b.Bytes({0xF0, 0x9F, 0x8F, 0x94});
  b.End();
  Graph g;
  const ReadResult r = ReadGraph(b.v, g);
  ASSERT_TRUE(r.ok) << r.error;
  const Object* o = g.Find(1);
  ASSERT_NE(o, nullptr);
  // Dereferences the lookup directly, so it may only be asked for names declared above.
  auto m = [&](const char* n) { return *g.Member(*o, n); };
  EXPECT_EQ(m("b").u, 1u);
  EXPECT_EQ(m("u8").u, 255u);
  EXPECT_EQ(m("c").u, 0xE9u);
  EXPECT_EQ(m("dec").text, "79228162514264337593543950335");
  EXPECT_EQ(m("d").d, -0.125);
  EXPECT_EQ(m("i16").i, -32768);
  EXPECT_EQ(m("i32").i, INT_MIN);
  EXPECT_EQ(m("i64").i, LLONG_MIN);
  EXPECT_EQ(m("s8").i, -128);
  EXPECT_EQ(m("f").d, 1.5);
  EXPECT_EQ(m("ts").i, 36000000000LL);
  EXPECT_EQ(m("dt").i, 0x4000000000000001LL);
  EXPECT_EQ(m("u16").u, 0xFFFFu);
  EXPECT_EQ(m("u32").u, 0xFFFFFFFFu);
  EXPECT_EQ(m("u64").u, ~0ULL);
  EXPECT_EQ(m("str").text, "snow");
  EXPECT_EQ(m("ch3").u, 0x1F3D4u);
  std::int32_t v = 0;
  // 4294967295 is above the Int32 maximum, so the conversion must refuse instead of wrapping to
  // -1.
  EXPECT_FALSE(m("u32").AsInt32(v));
  EXPECT_TRUE(m("i16").AsInt32(v));
  EXPECT_EQ(v, -32768);
}

TEST(NrbfRead, GraphArraysKeepShapeAndNullRuns) {
  B b;
  b.Header(1);
  // One reference, a run of three nulls and one string fill the five slots but are kept as three
  // entries.
  b.U8(16).I32(1).I32(5).Ref(2).U8(13).U8(3).U8(6).I32(3).Str("x");  // object[5]
  b.U8(17).I32(2).I32(1000000).U8(14).I32(1000000);                  // string[1000000]
  // int[][] jagged with two rows, one forward, one null; int[2,3] rectangular.
  b.U8(7).I32(4).U8(1).I32(1).I32(2).U8(7).U8(8).Ref(5).U8(10);
  // Shape 2 with rank 2: both lengths come first, then the element type and the values of all
  // cells in one sequence.
  b.U8(7).I32(5).U8(2).I32(2).I32(2).I32(3).U8(0).U8(8);
  for (int k = 0; k < 6; ++k) b.I32(k);
  b.End();
  Graph g;
  const ReadResult r = ReadGraph(b.v, g);
  ASSERT_TRUE(r.ok) << r.error;
  const Object* strings = g.Find(2);
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(strings->elementCount, 1000000);
  // Memory follows the entries in the stream, not the declared count, so a few bytes can't demand
  // a million elements.
  ASSERT_EQ(strings->elements.size(), 1u);  // one entry for the whole null run
  EXPECT_EQ(strings->elements[0].nullCount, 1000000u);
  const Object* objs = g.Find(1);
  ASSERT_EQ(objs->elements.size(), 3u);
  EXPECT_EQ(objs->elements[1].nullCount, 3u);
  EXPECT_EQ(g.Find(3)->text, "x");
  EXPECT_EQ(g.Find(4)->shape, ArrayShape::Jagged);
  EXPECT_EQ(g.Find(4)->elements[0].ref, 5);
  const Object* rect = g.Find(5);
  EXPECT_EQ(rect->lengths, (std::vector<std::int32_t>{2, 3}));
  ASSERT_EQ(rect->elements.size(), 6u);
  // The last cell, row 1 and column 2 of the 2 by 3 array.
  EXPECT_EQ(rect->elements[5].i, 5);
}

TEST(NrbfRead, DeepInlineNestingReadsWithoutRecursion) {
  constexpr int kDepth = 100000;
  B b;
  b.Header(1);
  // Each array has one slot, and the next array is written right inside it, so none is complete
  // until the innermost one is.
  for (int k = 1; k <= kDepth; ++k) b.U8(16).I32(k).I32(1);
  // This single null fills the innermost slot and thereby completes all 100000 arrays. A reader
  // with one call per level would risk running out of stack here.
  b.U8(10).End();
  Graph g;
  const ReadResult r = ReadGraph(b.v, g);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(g.objects.size(), static_cast<std::size_t>(kDepth));
}

TEST(NrbfRead, ReferenceCyclesReadAndAreRejectedAsLists) {
  // Two objects referring to each other are a valid graph...
  B cyc;
  // Object 1 refers forward to 2, and 2 refers back to 1.
  cyc.Header(1).U8(16).I32(1).I32(1).Ref(2).U8(16).I32(2).I32(1).Ref(1).End();
  Graph g;
  EXPECT_TRUE(ReadGraph(cyc.v, g).ok);
  // ...but a list whose _items is the list itself is no save.
  B b = SaveHead();
  b.ListTyped(3, 3, 1).ListReuse(4, 3, 8, 1).ListReuse(5, 3, 9, 1).ListReuse(6, 3, 10, 1);
  b.IntArray(8, {1}).IntArray(9, {1}).IntArray(10, {1}).End();
  SaveDatas s;
  const ReadResult r = Read(b.v, s);
  EXPECT_FALSE(r.ok);
  EXPECT_NE(r.error.find("not an Int32 array"), std::string::npos) << r.error;
}

// ---- Hostile and broken files ---------------------------------------------------------------

TEST(NrbfBroken, HandMadeBrokenStreamsFailWithMessageAndOffset) {
  for (const BadCase& c : BadCases()) {
    SCOPED_TRACE(c.name);
    // Starts from known content, which the last check in the loop needs to see that nothing was
    // half overwritten.
    SaveDatas s = Sample();
    const ReadResult r = Read(c.bytes, s);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
    EXPECT_NE(r.error.find("offset"), std::string::npos) << r.error;
    EXPECT_EQ(s, Sample()) << "a failed read must leave the store alone";
  }
}

TEST(NrbfBroken, EveryTruncationOfValidStreamsFails) {
  for (const auto& full : {WriteSaveDatas(Sample()), GoodStream()}) {
    SaveDatas s;
    ASSERT_TRUE(Read(full, s).ok);
    // Runs from the empty prefix to one byte short of the whole. That last one lacks only the end
    // record and must fail too.
    for (std::size_t n = 0; n < full.size(); ++n) {
      const std::vector<std::uint8_t> cut(full.begin(), full.begin() + static_cast<long>(n));
      const ReadResult r = Read(cut, s);
      EXPECT_FALSE(r.ok) << "prefix of " << n << " bytes";
      EXPECT_NE(r.error.find("offset"), std::string::npos) << r.error;
    }
  }
}

const std::filesystem::path kCorpus =
    std::filesystem::path(FP_SOURCE_DIR) / "tests/core/nrbf/corpus";

// Files named bad-* must be rejected, good-* must read. Anything else (inputs the fuzzer keeps)
// must either be rejected cleanly or read back the same after rewriting.
TEST(NrbfBroken, CorpusFilesFailCleanly) {
  // directory_iterator throws when the directory is missing, so this check turns a wrong path into
  // a readable failure.
  ASSERT_TRUE(std::filesystem::is_directory(kCorpus));
  int bad = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    std::ifstream f(entry.path(), std::ios::binary);
    // The empty braces are the end-of-stream iterator. Binary mode matters, as text mode may
    // change line-end bytes on some platforms.
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(f), {}};
    SaveDatas s;
    const ReadResult r = Read(bytes, s);
    // rfind with start position 0 can match only at the beginning, so this is a prefix test.
    if (name.rfind("bad-", 0) == 0) {
      ++bad;
      EXPECT_FALSE(r.ok);
    }
    if (name.rfind("good-", 0) == 0) {
      EXPECT_TRUE(r.ok) << r.error;
    }
    if (r.ok) {
      SaveDatas again;
      // Stores are compared, not bytes, because a stream from another writer may be laid out
      // differently from ours.
      ASSERT_TRUE(Read(WriteSaveDatas(s), again).ok);
      EXPECT_EQ(again, s);
    } else {
      EXPECT_NE(r.error.find("offset"), std::string::npos) << r.error;
    }
  }
  // Guards against a corpus that has lost its broken files, where the loop would pass without
  // testing any rejection.
  EXPECT_GT(bad, 0) << "corpus has no broken files";
}

}  // namespace
}  // namespace fp::nrbf
