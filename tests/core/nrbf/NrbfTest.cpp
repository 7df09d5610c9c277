// Save-file codec: exact bytes we write, streams other writers produce, and hostile files.
#include "core/Nrbf.h"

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

// The List<int> type name spelled out by hand, so a typo in the codec's constant shows up.
constexpr std::string_view kList =
    "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, "
    "Culture=neutral, PublicKeyToken=b77a5c561934e089]]";
constexpr std::string_view kLib =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Little byte builder for hand-made streams.
struct B {
  std::vector<std::uint8_t> v;
  B& U8(int b) {
    v.push_back(static_cast<std::uint8_t>(b));
    return *this;
  }
  B& Bytes(std::initializer_list<int> l) {
    for (int b : l) U8(b);
    return *this;
  }
  B& Le(std::uint64_t x, int n) {
    for (int k = 0; k < n; ++k) U8(static_cast<int>((x >> (8 * k)) & 0xFF));
    return *this;
  }
  B& I32(std::int32_t x) { return Le(static_cast<std::uint32_t>(x), 4); }
  B& I64(std::int64_t x) { return Le(static_cast<std::uint64_t>(x), 8); }
  B& F64(double d) {
    std::uint64_t u;
    std::memcpy(&u, &d, 8);
    return Le(u, 8);
  }
  B& F32(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return Le(u, 4);
  }
  B& Raw(std::string_view s) {
    v.insert(v.end(), s.begin(), s.end());
    return *this;
  }
  B& Str(std::string_view s) {  // length-prefixed
    std::size_t n = s.size();
    while (n >= 0x80) {
      U8(static_cast<int>((n & 0x7F) | 0x80));
      n >>= 7;
    }
    U8(static_cast<int>(n));
    return Raw(s);
  }
  // Record helpers.
  B& Header(std::int32_t root = 1, int major = 1) {
    return U8(0).I32(root).I32(-1).I32(major).I32(0);
  }
  B& Lib(std::int32_t id, std::string_view name = kLib) { return U8(12).I32(id).Str(name); }
  B& Ref(std::int32_t id) { return U8(9).I32(id); }
  B& End() { return U8(11); }
  B& IntArray(std::int32_t id, std::vector<std::int32_t> values, std::int32_t capacity = -1) {
    if (capacity < 0) capacity = static_cast<std::int32_t>(values.size());
    U8(15).I32(id).I32(capacity).U8(8);
    for (std::int32_t k = 0; k < capacity; ++k) {
      I32(k < static_cast<std::int32_t>(values.size()) ? values[static_cast<std::size_t>(k)] : 0);
    }
    return *this;
  }
  // A List<int> with full metadata, and one reusing the metadata of object `meta`.
  B& ListTyped(std::int32_t id, std::int32_t items, std::int32_t size, std::int32_t version = 0) {
    U8(4).I32(id).Str(kList).I32(3).Str("_items").Str("_size").Str("_version");
    return Bytes({7, 0, 0, 8, 8, 8}).Ref(items).I32(size).I32(version);
  }
  B& ListReuse(std::int32_t id, std::int32_t meta, std::int32_t items, std::int32_t size,
               std::int32_t version = 0) {
    return U8(1).I32(id).I32(meta).Ref(items).I32(size).I32(version);
  }
  // SaveDatas with typed members in the given order: Money as Int32, the rest as List<int>.
  B& SaveClass(std::vector<std::string_view> order, std::int32_t id = 1, std::int32_t lib = 2,
               std::string_view name = "SaveDatas") {
    U8(5).I32(id).Str(name).I32(static_cast<std::int32_t>(order.size()));
    for (auto m : order) Str(m);
    for (auto m : order) U8(m == "Money" ? 0 : 3);
    for (auto m : order) m == "Money" ? U8(8) : Str(kList);
    return I32(lib);
  }
  B& Append(const std::vector<std::uint8_t>& o) {
    v.insert(v.end(), o.begin(), o.end());
    return *this;
  }
};

const std::vector<std::string_view> kOrder = {"Money", "shopID", "shopPrice", "tableID",
                                              "tablePrice"};

// Header, library and root of the usual layout, Money = 5 and the lists as objects 3..6
// (tablePrice as `tablePriceRef`).
B SaveHead(std::vector<std::string_view> order = kOrder, std::int32_t tablePriceRef = 6) {
  B b;
  b.Header().Lib(2).SaveClass(order);
  for (auto m : order) {
    if (m == "Money") b.I32(5);
    if (m == "shopID") b.Ref(3);
    if (m == "shopPrice") b.Ref(4);
    if (m == "tableID") b.Ref(5);
    if (m == "tablePrice") b.Ref(tablePriceRef);
  }
  return b;
}

// Lists 3..6 with arrays 7..10, each holding {1}.
B& GoodLists(B& b) {
  b.ListTyped(3, 7, 1).ListReuse(4, 3, 8, 1).ListReuse(5, 3, 9, 1).ListReuse(6, 3, 10, 1);
  return b.IntArray(7, {1}).IntArray(8, {1}).IntArray(9, {1}).IntArray(10, {1});
}

std::vector<std::uint8_t> GoodStream() {
  B b = SaveHead();
  return GoodLists(b).End().v;
}

SaveDatas Sample() {
  SaveDatas s;
  s.Money = 1234;
  s.shopID = {1, 2, 3};
  s.shopPrice = {100, 250, 75};
  s.tableID = {10, 11};
  s.tablePrice = {500, 600};
  return s;
}

ReadResult Read(const std::vector<std::uint8_t>& bytes, SaveDatas& out) {
  return ReadSaveDatas(std::span<const std::uint8_t>(bytes.data(), bytes.size()), out);
}

// ---- Writing --------------------------------------------------------------------------------

TEST(NrbfWrite, SmallStoreHasExactDotNetLayout) {
  SaveDatas s;
  s.Money = 1000;
  s.shopID = {7};
  s.shopPrice = {250};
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
  for (int k = 0; k < 4; ++k) {
    bytes({126});
    text(kList);
  }
  bytes({2, 0, 0, 0});        // library id
  bytes({0xE8, 0x03, 0, 0});  // Money = 1000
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
  bytes({9, 7, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  // ClassWithId 4..6 reusing the metadata of 3.
  bytes({0x01, 4, 0, 0, 0, 3, 0, 0, 0, 9, 8, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});
  bytes({0x01, 5, 0, 0, 0, 3, 0, 0, 0, 9, 9, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  bytes({0x01, 6, 0, 0, 0, 3, 0, 0, 0, 9, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
  // ArraySinglePrimitive 7..10 of Int32.
  bytes({0x0F, 7, 0, 0, 0, 1, 0, 0, 0, 0x08, 7, 0, 0, 0});
  bytes({0x0F, 8, 0, 0, 0, 1, 0, 0, 0, 0x08, 0xFA, 0, 0, 0});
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
    back.Money = 99;
    back.tableID = {1, 2};
    const ReadResult r = Read(bytes, back);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(back, c.save);
  }
}

TEST(NrbfWrite, AppendingReusesBufferWithoutReallocating) {
  std::vector<std::uint8_t> buf = {0xAB, 0xCD};
  WriteSaveDatas(Sample(), buf);
  ASSERT_EQ(buf[0], 0xAB);
  ASSERT_EQ(buf[1], 0xCD);
  const auto whole = WriteSaveDatas(Sample());
  EXPECT_TRUE(std::equal(whole.begin(), whole.end(), buf.begin() + 2, buf.end()));

  buf.clear();
  const std::uint8_t* data = buf.data();
  const std::size_t capacity = buf.capacity();
  WriteSaveDatas(Sample(), buf);
  EXPECT_EQ(buf.data(), data);
  EXPECT_EQ(buf.capacity(), capacity);
  EXPECT_EQ(buf, whole);
}

// ---- Reading streams other writers produce --------------------------------------------------

struct ForeignCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  SaveDatas want;
};

std::vector<ForeignCase> ForeignCases() {
  std::vector<ForeignCase> cases;

  {  // .NET's own shape with another member order, a namespace, capacity > size, a library
     // record between objects, forward references and two empty lists sharing one empty array
     // (List<int> keeps a single static empty array).
    B b;
    b.Header().Lib(2).SaveClass({"tablePrice", "shopID", "Money", "tableID", "shopPrice"}, 1, 2,
                                "Resort.Data.SaveDatas");
    b.Ref(3).Ref(4).I32(-77).Ref(5).Ref(6);
    b.ListTyped(3, 7, 0, 0).ListReuse(4, 3, 8, 3, 5);
    b.Lib(20, "SomeOther, Version=1.0.0.0");
    b.ListReuse(5, 3, 7, 0, 0).ListReuse(6, 3, 9, 2, 2);
    b.IntArray(7, {}).IntArray(8, {4, 5, 6}, 4).IntArray(9, {INT_MIN, INT_MAX}, 8).End();
    cases.push_back({"DotNetShapeReordered", b.v, {-77, {4, 5, 6}, {INT_MIN, INT_MAX}, {}, {}}});
  }
  {  // Untyped records: members as MemberPrimitiveTyped, Money boxed as Int64, lists without
     // _version, a null _items with size 0 and a null list.
    B b;
    b.Header(10).Lib(1);
    b.U8(3).I32(10).Str("SaveDatas").I32(5);
    for (auto m : {"shopPrice", "Money", "tablePrice", "shopID", "tableID"}) b.Str(m);
    b.I32(1);
    b.Ref(11).U8(8).U8(9).I64(123456).U8(10).Ref(12).Ref(13);
    b.U8(2).I32(11).Str(kList).I32(2).Str("_size").Str("_items");
    b.U8(8).U8(8).I32(2).Ref(14);
    b.U8(1).I32(12).I32(11).U8(8).U8(8).I32(0).U8(10);
    b.U8(1).I32(13).I32(11).U8(8).U8(16).Le(1, 8).Ref(15);  // _size as UInt64
    b.IntArray(14, {8, 9}).IntArray(15, {3}).End();
    cases.push_back({"UntypedRecordsAndBoxedValues", b.v, {123456, {}, {8, 9}, {3}, {}}});
  }
  {  // _items as BinaryArray (plain and with a lower bound), one list and one array written
     // inline as member values instead of by reference.
    B b;
    b.Header().Lib(2).SaveClass(kOrder);
    b.I32(9).Ref(3);
    b.ListTyped(30, 31, 2, 2);  // shopPrice inline, object 30
    b.Ref(4);
    b.U8(1).I32(6).I32(30);  // tablePrice inline via metadata reuse, its array inline too
    b.U8(7).I32(40).U8(3).I32(1).I32(3).I32(1).U8(0).U8(8).I32(11).I32(12).I32(13);
    b.I32(3).I32(1);
    b.ListReuse(3, 30, 7, 1).ListReuse(4, 30, 8, 2);
    b.U8(7).I32(7).U8(0).I32(1).I32(2).U8(0).U8(8).I32(-1).I32(-2);
    b.U8(7).I32(31).U8(0).I32(1).I32(2).U8(0).U8(8).I32(20).I32(21);
    b.U8(7).I32(8).U8(0).I32(1).I32(3).U8(0).U8(8).I32(5).I32(6).I32(7);
    b.End();
    cases.push_back(
        {"BinaryArrayItemsAndInlineObjects", b.v, {9, {-1}, {20, 21}, {5, 6}, {11, 12, 13}}});
  }
  {  // Money as Byte inline in typed metadata; extra members of every kind the game ignores.
    B b;
    b.Header().Lib(2);
    b.U8(5).I32(1).Str("SaveDatas").I32(8);
    for (auto m :
         {"Money", "name", "shopID", "shopPrice", "tableID", "tablePrice", "misc", "grid"}) {
      b.Str(m);
    }
    b.Bytes({0, 1, 3, 3, 3, 3, 5, 7});
    b.U8(2).Str(kList).Str(kList).Str(kList).Str(kList).U8(6);
    b.I32(2);
    b.U8(200).U8(6).I32(50).Str("Lodge").Ref(3).Ref(4).Ref(5).Ref(6).Ref(51).Ref(52);
    GoodLists(b);
    // object[] with nulls in runs, a string, a boxed double and a reference back to the root.
    b.U8(16).I32(51).I32(300).U8(13).U8(200).U8(6).I32(53).Str("hi").U8(14).I32(97);
    b.U8(8).U8(6).F64(2.5).Ref(1);
    // double[2,2] with lower bounds.
    b.U8(7).I32(52).U8(5).I32(2).I32(2).I32(2).I32(1).I32(-1).U8(0).U8(6);
    b.F64(1).F64(2).F64(3).F64(4);
    b.End();
    cases.push_back({"ExtraMembersIgnored", b.v, {200, {1}, {1}, {1}, {1}}});
  }

  return cases;
}

TEST(NrbfRead, ForeignStreamsDecode) {
  for (const ForeignCase& c : ForeignCases()) {
    SCOPED_TRACE(c.name);
    SaveDatas got;
    const ReadResult r = Read(c.bytes, got);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(got, c.want);
  }
}

TEST(NrbfRead, GraphKeepsEveryPrimitiveType) {
  B b;
  b.Header().Lib(2);
  const char* names[] = {"b", "u8", "c",  "dec", "d",   "i16", "i32", "i64", "s8",
                         "f", "ts", "dt", "u16", "u32", "u64", "str", "ch3"};
  const int types[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 18, 3};
  b.U8(5).I32(1).Str("Stats").I32(17);
  for (auto n : names) b.Str(n);
  for (int k = 0; k < 17; ++k) b.U8(0);
  for (int t : types) b.U8(t);
  b.I32(2);
  b.U8(1).U8(255).Bytes({0xC3, 0xA9}).Str("79228162514264337593543950335").F64(-0.125);
  b.Le(0x8000, 2).I32(INT_MIN).I64(LLONG_MIN).U8(0x80).F32(1.5f).I64(36000000000LL);
  b.I64(0x4000000000000001LL).Le(0xFFFF, 2).Le(0xFFFFFFFFu, 4).Le(~0ULL, 8).Str("snow");
  b.Bytes({0xF0, 0x9F, 0x8F, 0x94});
  b.End();
  Graph g;
  const ReadResult r = ReadGraph(b.v, g);
  ASSERT_TRUE(r.ok) << r.error;
  const Object* o = g.Find(1);
  ASSERT_NE(o, nullptr);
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
  EXPECT_FALSE(m("u32").AsInt32(v));
  EXPECT_TRUE(m("i16").AsInt32(v));
  EXPECT_EQ(v, -32768);
}

TEST(NrbfRead, GraphArraysKeepShapeAndNullRuns) {
  B b;
  b.Header(1);
  b.U8(16).I32(1).I32(5).Ref(2).U8(13).U8(3).U8(6).I32(3).Str("x");  // object[5]
  b.U8(17).I32(2).I32(1000000).U8(14).I32(1000000);                  // string[1000000]
  // int[][] jagged with two rows, one forward, one null; int[2,3] rectangular.
  b.U8(7).I32(4).U8(1).I32(1).I32(2).U8(7).U8(8).Ref(5).U8(10);
  b.U8(7).I32(5).U8(2).I32(2).I32(2).I32(3).U8(0).U8(8);
  for (int k = 0; k < 6; ++k) b.I32(k);
  b.End();
  Graph g;
  const ReadResult r = ReadGraph(b.v, g);
  ASSERT_TRUE(r.ok) << r.error;
  const Object* strings = g.Find(2);
  ASSERT_NE(strings, nullptr);
  EXPECT_EQ(strings->elementCount, 1000000);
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
  EXPECT_EQ(rect->elements[5].i, 5);
}

TEST(NrbfRead, DeepInlineNestingReadsWithoutRecursion) {
  constexpr int kDepth = 100000;
  B b;
  b.Header(1);
  for (int k = 1; k <= kDepth; ++k) b.U8(16).I32(k).I32(1);
  b.U8(10).End();
  Graph g;
  const ReadResult r = ReadGraph(b.v, g);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(g.objects.size(), static_cast<std::size_t>(kDepth));
}

TEST(NrbfRead, ReferenceCyclesReadAndAreRejectedAsLists) {
  // Two objects referring to each other are a valid graph...
  B cyc;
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

struct BadCase {
  std::string name;
  std::vector<std::uint8_t> bytes;
  std::string error;  // expected part of the message
};

std::vector<BadCase> BadCases() {
  std::vector<BadCase> c;
  auto add = [&](std::string name, const B& b, std::string err) {
    c.push_back({std::move(name), b.v, std::move(err)});
  };
  auto withLists = [](B b, auto fn) {
    fn(b);
    return b;
  };
  add("empty", B(), "truncated stream header at offset 0");
  add("wrong-first-record", B().Lib(2).End(), "serialisation header");
  add("unsupported-version", B().Header(1, 2).End(), "version 2.0");
  add("huge-string-length", B().Header().U8(12).I32(2).Bytes({0xFF, 0xFF, 0xFF, 0x7F}).Raw("ab"),
      "exceeds the 2 bytes left");
  add("six-byte-length-prefix",
      B().Header().U8(12).I32(2).Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}), "bad length prefix");
  add("negative-member-count", B().Header().Lib(2).U8(5).I32(1).Str("SaveDatas").I32(-1),
      "negative member count -1");
  add("huge-member-count", B().Header().Lib(2).U8(5).I32(1).Str("SaveDatas").I32(INT_MAX),
      "member count 2147483647 exceeds");
  add("negative-array-length", B().Header().U8(15).I32(1).I32(-5).U8(8), "negative array length");
  add("huge-array-length", B().Header().U8(15).I32(1).I32(INT_MAX).U8(8).I32(0),
      "exceeds the bytes left");
  add("undefined-reference",
      withLists(SaveHead(),
                [](B& b) {
                  b.ListTyped(3, 99, 1)
                      .ListReuse(4, 3, 8, 1)
                      .ListReuse(5, 3, 9, 1)
                      .ListReuse(6, 3, 10, 1);
                  b.IntArray(8, {1}).IntArray(9, {1}).IntArray(10, {1}).End();
                }),
      "undefined object 99");
  add("duplicate-object-id",
      withLists(
          SaveHead(),
          [](B& b) {
            b.ListTyped(3, 7, 1).ListReuse(4, 3, 8, 1).ListReuse(5, 3, 9, 1).ListReuse(6, 3, 10, 1);
            b.IntArray(7, {1}).IntArray(7, {1}).IntArray(9, {1}).IntArray(10, {1}).End();
          }),
      "duplicate object id 7");
  add("duplicate-library-id", B().Header().Lib(2).Lib(2), "duplicate library id 2");
  add("unknown-library", B().Header().Lib(2).SaveClass(kOrder, 1, 5), "unknown library id 5");
  add("metadata-of-unknown-class", B().Header().U8(1).I32(3).I32(42), "metadata id 42");
  add("metadata-of-array", B().Header().IntArray(7, {}).U8(1).I32(3).I32(7), "metadata id 7");
  add("list-is-string",
      withLists(SaveHead(),
                [](B& b) {
                  b.ListTyped(3, 7, 1).ListReuse(4, 3, 8, 1).ListReuse(5, 3, 9, 1);
                  b.IntArray(7, {1}).IntArray(8, {1}).IntArray(9, {1}).U8(6).I32(6).Str("x").End();
                }),
      "not a list object");
  add("list-is-root",
      withLists(SaveHead(kOrder, 1),
                [](B& b) {
                  b.ListTyped(3, 7, 1).ListReuse(4, 3, 8, 1).ListReuse(5, 3, 9, 1);
                  b.IntArray(7, {1}).IntArray(8, {1}).IntArray(9, {1}).End();
                }),
      "missing _items or _size");
  add("items-cycle",
      withLists(
          SaveHead(),
          [](B& b) {
            b.ListTyped(3, 7, 1).ListReuse(4, 3, 4, 1).ListReuse(5, 3, 9, 1).ListReuse(6, 3, 10, 1);
            b.IntArray(7, {1}).IntArray(9, {1}).IntArray(10, {1}).End();
          }),
      "not an Int32 array");
  add("size-beyond-array",
      withLists(
          SaveHead(),
          [](B& b) {
            b.ListTyped(3, 7, 3).ListReuse(4, 3, 8, 1).ListReuse(5, 3, 9, 1).ListReuse(6, 3, 10, 1);
            b.IntArray(7, {1, 2}).IntArray(8, {1}).IntArray(9, {1}).IntArray(10, {1}).End();
          }),
      "_size 3 exceeds the array length 2");
  add("negative-size",
      withLists(SaveHead(),
                [](B& b) {
                  b.ListTyped(3, 7, 1)
                      .ListReuse(4, 3, 8, -1)
                      .ListReuse(5, 3, 9, 1)
                      .ListReuse(6, 3, 10, 1);
                  b.IntArray(7, {1}).IntArray(8, {1}).IntArray(9, {1}).IntArray(10, {1}).End();
                }),
      "negative _size -1");
  add("null-items-with-size",
      withLists(SaveHead(),
                [](B& b) {
                  b.ListTyped(3, 7, 1).U8(1).I32(4).I32(3).U8(10).I32(2).I32(0);
                  b.ListReuse(5, 3, 9, 1).ListReuse(6, 3, 10, 1);
                  b.IntArray(7, {1}).IntArray(9, {1}).IntArray(10, {1}).End();
                }),
      "_items is null but _size is 2");
  add("items-of-int64",
      withLists(
          SaveHead(),
          [](B& b) {
            b.ListTyped(3, 7, 1).ListReuse(4, 3, 8, 1).ListReuse(5, 3, 9, 1).ListReuse(6, 3, 10, 1);
            b.U8(15).I32(7).I32(1).U8(9).I64(1);
            b.IntArray(8, {1}).IntArray(9, {1}).IntArray(10, {1}).End();
          }),
      "not an Int32 array");
  add("size-not-integer",
      withLists(SaveHead(),
                [](B& b) {
                  b.U8(4).I32(3).Str(kList).I32(2).Str("_items").Str("_size").Bytes({7, 0, 8, 6});
                  b.Ref(7).F64(1.0);
                  b.U8(1).I32(4).I32(3).Ref(8).F64(1.0).U8(1).I32(5).I32(3).Ref(9).F64(1.0);
                  b.U8(1).I32(6).I32(3).Ref(10).F64(1.0);
                  b.IntArray(7, {1}).IntArray(8, {1}).IntArray(9, {1}).IntArray(10, {1}).End();
                }),
      "_size is not an integer");
  add("missing-list-member",
      withLists(
          B(),
          [](B& b) {
            b.Header().Lib(2).SaveClass({"Money", "shopID", "shopPrice", "tableID"});
            b.I32(5).Ref(3).Ref(4).Ref(5);
            b.ListTyped(3, 7, 0).ListReuse(4, 3, 7, 0).ListReuse(5, 3, 7, 0).IntArray(7, {}).End();
          }),
      "no member tablePrice");
  add("missing-money",
      withLists(B(),
                [](B& b) {
                  b.Header().Lib(2).SaveClass({"shopID", "shopPrice", "tableID", "tablePrice"});
                  b.Ref(3).Ref(3).Ref(3).Ref(3).ListTyped(3, 7, 0).IntArray(7, {}).End();
                }),
      "no member Money");
  add("money-not-integer",
      withLists(
          B(),
          [](B& b) {
            b.Header().Lib(2).U8(5).I32(1).Str("SaveDatas").I32(1).Str("Money").U8(0).U8(6).I32(2);
            b.F64(3.5).End();
          }),
      "Money is not an Int32");
  add("money-out-of-range",
      withLists(B(),
                [](B& b) {
                  b.Header().Lib(2).U8(3).I32(1).Str("SaveDatas").I32(1).Str("Money").I32(2);
                  b.U8(8).U8(9).I64(1LL << 40).End();
                }),
      "Money is not an Int32");
  add("unknown-record-type", B().Header().U8(0x15), "type 21");
  add("unknown-record-type-255", B().Header().U8(0xFF), "type 255");
  add("trailing-bytes", B().Append(GoodStream()).U8(0), "trailing bytes");
  add("no-message-end", withLists(SaveHead(), [](B& b) { GoodLists(b); }), "truncated record type");
  add("null-run-too-long", B().Header().U8(16).I32(1).I32(2).U8(13).U8(3), "null run of 3");
  add("zero-null-run", B().Header().U8(16).I32(1).I32(2).U8(14).I32(0), "null run of 0");
  add("negative-null-run", B().Header().U8(16).I32(1).I32(2).U8(14).I32(-4), "negative null count");
  add("message-end-inside-object", B().Header().U8(16).I32(1).I32(2).U8(10).End(),
      "message end inside object 1");
  add("header-inside-object", B().Header().U8(16).I32(1).I32(1).Header(), "SerializedStreamHeader");
  add("top-level-reference", B().Header().Ref(1), "MemberReference");
  add("root-not-savedatas",
      withLists(B(),
                [](B& b) {
                  b.Header().Lib(2).SaveClass(kOrder, 1, 2, "SaveData").I32(5);
                  b.U8(10).U8(10).U8(10).U8(10).End();
                }),
      "not a SaveDatas class");
  add("root-is-array", B().Header().IntArray(1, {1}).End(), "not a SaveDatas class");
  add("root-missing", B().Header(77).IntArray(1, {1}).End(), "root object 77");
  add("rank-zero", B().Header().U8(7).I32(1).U8(2).I32(0), "invalid array rank 0");
  add("rank-too-high", B().Header().U8(7).I32(1).U8(2).I32(33), "invalid array rank 33");
  add("jagged-rank-two", B().Header().U8(7).I32(1).U8(1).I32(2), "invalid array rank 2");
  add("rectangular-too-many", B().Header().U8(7).I32(1).U8(2).I32(3).I32(65536).I32(65536).I32(2),
      "too many elements");
  add("invalid-array-shape", B().Header().U8(7).I32(1).U8(6), "invalid array shape 6");
  add("invalid-utf8-char", B().Header().U8(15).I32(1).I32(1).U8(3).Bytes({0xC3, 0x41}),
      "invalid UTF-8 Char");
  add("invalid-primitive-type", B().Header().U8(15).I32(1).I32(1).U8(4),
      "invalid array element type 4");
  add("null-primitive-value", B().Header().U8(16).I32(1).I32(1).U8(8).U8(17),
      "invalid primitive type 17");
  add("primitive-string-array", B().Header().U8(15).I32(1).I32(1).U8(18).Str("a"),
      "primitive array of String");
  add("invalid-member-type", B().Header().U8(4).I32(1).Str("X").I32(1).Str("a").U8(9),
      "invalid member type 9");
  {  // Few bytes asking for many member slots: one wide class, then many reuses full of nulls.
    B b;
    b.Header().U8(2).I32(1).Str("Wide").I32(2000);
    for (int k = 0; k < 2000; ++k) b.Str("m");
    b.U8(14).I32(2000);
    for (int k = 2; k < 600; ++k) b.U8(1).I32(k).I32(1).U8(14).I32(2000);
    add("member-slot-flood", b, "too many member slots");
  }
  return c;
}

TEST(NrbfBroken, HandMadeBrokenStreamsFailWithMessageAndOffset) {
  for (const BadCase& c : BadCases()) {
    SCOPED_TRACE(c.name);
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

// Run with FP_NRBF_WRITE_CORPUS=1 to regenerate the broken files of the corpus from the table
// above and from truncations of a written save.
TEST(NrbfBroken, CorpusRegeneratesOnRequest) {
  if (!std::getenv("FP_NRBF_WRITE_CORPUS")) GTEST_SKIP() << "set FP_NRBF_WRITE_CORPUS=1";
  std::filesystem::create_directories(kCorpus);
  auto put = [](const std::string& name, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(kCorpus / name, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  };
  for (const BadCase& c : BadCases()) put("bad-" + c.name + ".bin", c.bytes);
  // A few valid streams too, as starting points for the fuzzer.
  put("good-sample.bin", WriteSaveDatas(Sample()));
  for (const ForeignCase& c : ForeignCases()) put(std::string("good-") + c.name + ".bin", c.bytes);
  const auto full = WriteSaveDatas(Sample());
  for (std::size_t n = 0; n < full.size(); n += 23) {
    put("bad-truncated-" + std::to_string(n) + ".bin",
        std::vector<std::uint8_t>(full.begin(), full.begin() + static_cast<long>(n)));
  }
}

// Files named bad-* must be rejected, good-* must read. Anything else (inputs the fuzzer keeps)
// must either be rejected cleanly or read back the same after rewriting.
TEST(NrbfBroken, CorpusFilesFailCleanly) {
  ASSERT_TRUE(std::filesystem::is_directory(kCorpus));
  int bad = 0;
  for (const auto& entry : std::filesystem::directory_iterator(kCorpus)) {
    const std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    std::ifstream f(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(f), {}};
    SaveDatas s;
    const ReadResult r = Read(bytes, s);
    if (name.rfind("bad-", 0) == 0) {
      ++bad;
      EXPECT_FALSE(r.ok);
    }
    if (name.rfind("good-", 0) == 0) {
      EXPECT_TRUE(r.ok) << r.error;
    }
    if (r.ok) {
      SaveDatas again;
      ASSERT_TRUE(Read(WriteSaveDatas(s), again).ok);
      EXPECT_EQ(again, s);
    } else {
      EXPECT_NE(r.error.find("offset"), std::string::npos) << r.error;
    }
  }
  EXPECT_GT(bad, 0) << "corpus has no broken files";
}

}  // namespace
}  // namespace fp::nrbf
