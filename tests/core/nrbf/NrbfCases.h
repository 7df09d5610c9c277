// Hand-made save streams shared by the codec tests and the corpus writer (tools/): a byte
// builder, valid streams in the layouts other writers produce, and broken ones with the
// message each must be rejected with.
#pragma once

#include <climits>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "core/Nrbf.h"

namespace fp::nrbf::cases {

// The List<int> type name spelled out by hand, so a typo in the codec's constant shows up.
constexpr std::string_view kList =
    "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, "
    "Culture=neutral, PublicKeyToken=b77a5c561934e089]]";
// 70 bytes long, so its length prefix is a single byte.
constexpr std::string_view kLib =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Little byte builder for hand-made streams.
struct B {
  std::vector<std::uint8_t> v;
  // Takes an int so that literals such as 0xFF need no cast; only the low 8 bits are kept. Like
  // the other builder methods it returns the builder, so calls chain in stream order.
  B& U8(int b) {
    v.push_back(static_cast<std::uint8_t>(b));
    return *this;
  }
  B& Bytes(std::initializer_list<int> l) {
    for (int b : l) U8(b);
    return *this;
  }
  // Writes the lowest n bytes of x, least significant first: Le(0x8000, 2) gives 00 80.
  B& Le(std::uint64_t x, int n) {
    for (int k = 0; k < n; ++k) U8(static_cast<int>((x >> (8 * k)) & 0xFF));
    return *this;
  }
  // Passing through the unsigned type keeps the two's complement bits, so -1 becomes FF FF FF FF.
  B& I32(std::int32_t x) { return Le(static_cast<std::uint32_t>(x), 4); }
  B& I64(std::int64_t x) { return Le(static_cast<std::uint64_t>(x), 8); }
  // Copies the bit pattern with memcpy, as reading a double through an integer pointer would be
  // undefined behaviour.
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
    // Seven bits per byte, lowest group first, with the high bit set while more follow. A length
    // of 300 gives AC 02: 300 & 0x7F is 44, plus 0x80 is AC, and 300 >> 7 is 2. Lengths up to 127
    // skip the loop.
    while (n >= 0x80) {
      U8(static_cast<int>((n & 0x7F) | 0x80));
      n >>= 7;
    }
    U8(static_cast<int>(n));
    return Raw(s);
  }
  // Record helpers.
  B& Header(std::int32_t root = 1, int major = 1) {
    // Record type 0, root id, header id -1, then major and minor version. Minor is fixed at 0, so
    // Header(1, 2) claims version 2.0.
    return U8(0).I32(root).I32(-1).I32(major).I32(0);
  }
  B& Lib(std::int32_t id, std::string_view name = kLib) { return U8(12).I32(id).Str(name); }
  // The id isn't checked, which lets streams refer forward to later objects, or to ones that never
  // come.
  B& Ref(std::int32_t id) { return U8(9).I32(id); }
  B& End() { return U8(11); }
  // A capacity above the number of values pads with zeros, as a list with spare room does: {4, 5,
  // 6} with capacity 4 writes 4 5 6 0. The default of -1 means exactly as many as there are
  // values.
  B& IntArray(std::int32_t id, std::vector<std::int32_t> values, std::int32_t capacity = -1) {
    if (capacity < 0) capacity = static_cast<std::int32_t>(values.size());
    // Array length comes before the element type; 8 stands for Int32.
    U8(15).I32(id).I32(capacity).U8(8);
    for (std::int32_t k = 0; k < capacity; ++k) {
      I32(k < static_cast<std::int32_t>(values.size()) ? values[static_cast<std::size_t>(k)] : 0);
    }
    return *this;
  }
  // A List<int> with full metadata, and one reusing the metadata of object `meta`.
  B& ListTyped(std::int32_t id, std::int32_t items, std::int32_t size, std::int32_t version = 0) {
    // Record 4 is a system class with typed members and carries no library id.
    U8(4).I32(id).Str(kList).I32(3).Str("_items").Str("_size").Str("_version");
    // The first three codes are the member kinds (primitive array, primitive, primitive), the next
    // three their element or value types, all Int32. The values then follow in the same order.
    return Bytes({7, 0, 0, 8, 8, 8}).Ref(items).I32(size).I32(version);
  }
  B& ListReuse(std::int32_t id, std::int32_t meta, std::int32_t items, std::int32_t size,
               std::int32_t version = 0) {
    // Writes three bare values, so `meta` must be an earlier object with the same three typed
    // members in the same order as in ListTyped.
    return U8(1).I32(id).I32(meta).Ref(items).I32(size).I32(version);
  }
  // SaveDatas with typed members in the given order: Money as Int32, the rest as List<int>.
  B& SaveClass(std::vector<std::string_view> order, std::int32_t id = 1, std::int32_t lib = 2,
               std::string_view name = "SaveDatas") {
    // Writes only the class description. The caller must add one value per member, in the same
    // order, straight after it.
    U8(5).I32(id).Str(name).I32(static_cast<std::int32_t>(order.size()));
    for (auto m : order) Str(m);
    // Kind 0 is a primitive and 3 a system class. All kinds come first, then the extra type
    // information for each member.
    for (auto m : order) U8(m == "Money" ? 0 : 3);
    for (auto m : order) m == "Money" ? U8(8) : Str(kList);
    // The library id closes the description, so the matching Lib record has to come earlier in the
    // stream.
    return I32(lib);
  }
  B& Append(const std::vector<std::uint8_t>& o) {
    v.insert(v.end(), o.begin(), o.end());
    return *this;
  }
};

// The order our own writer uses, too.
inline const std::vector<std::string_view> kOrder = {"Money", "shopID", "shopPrice", "tableID",
                                                     "tablePrice"};

// Header, library and root of the usual layout, Money = 5 and the lists as objects 3..6
// (tablePrice as `tablePriceRef`).
inline B SaveHead(std::vector<std::string_view> order = kOrder, std::int32_t tablePriceRef = 6) {
  B b;
  b.Header().Lib(2).SaveClass(order);
  // Values are written by walking `order`, so they match the class description whatever order is
  // asked for.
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
inline B& GoodLists(B& b) {
  // Only list 3 spells out the metadata, and the others borrow it, so it must come first. No end
  // record is added, because one broken case needs the stream without it.
  b.ListTyped(3, 7, 1).ListReuse(4, 3, 8, 1).ListReuse(5, 3, 9, 1).ListReuse(6, 3, 10, 1);
  return b.IntArray(7, {1}).IntArray(8, {1}).IntArray(9, {1}).IntArray(10, {1});
}

inline std::vector<std::uint8_t> GoodStream() {
  B b = SaveHead();
  return GoodLists(b).End().v;
}

// Every list has its own content, so a reader that swaps two members is noticed.
inline SaveDatas Sample() {
  SaveDatas s;
  s.Money = 1234;
  s.shopID = {1, 2, 3};
  s.shopPrice = {100, 250, 75};
  s.tableID = {10, 11};
  s.tablePrice = {500, 600};
  return s;
}

// `want` lists the fields in the order of SaveDatas, not in the order of the stream.
struct ForeignCase {
  const char* name;
  std::vector<std::uint8_t> bytes;
  SaveDatas want;
};

inline std::vector<ForeignCase> ForeignCases() {
  std::vector<ForeignCase> cases;

  {  // .NET's own shape with another member order, a namespace, capacity > size, a library
     // record between objects, forward references and two empty lists sharing one empty array
     // (List<int> keeps a single static empty array).
    B b;
    b.Header().Lib(2).SaveClass({"tablePrice", "shopID", "Money", "tableID", "shopPrice"}, 1, 2,
                                "Resort.Data.SaveDatas");
    // In the declared order: tablePrice is 3, shopID is 4, Money is -77, tableID is 5 and
    // shopPrice is 6.
    b.Ref(3).Ref(4).I32(-77).Ref(5).Ref(6);
    b.ListTyped(3, 7, 0, 0).ListReuse(4, 3, 8, 3, 5);
    b.Lib(20, "SomeOther, Version=1.0.0.0");
    // List 5 points at array 7 just as list 3 does, so one array must be able to serve several
    // lists.
    b.ListReuse(5, 3, 7, 0, 0).ListReuse(6, 3, 9, 2, 2);
    // Array 8 holds 4 5 6 0 and array 9 two values and six zeros; only _size (3 and 2) tells the
    // reader where the content ends.
    b.IntArray(7, {}).IntArray(8, {4, 5, 6}, 4).IntArray(9, {INT_MIN, INT_MAX}, 8).End();
    cases.push_back({"DotNetShapeReordered", b.v, {-77, {4, 5, 6}, {INT_MIN, INT_MAX}, {}, {}}});
  }
  {  // Untyped records: members as MemberPrimitiveTyped, Money boxed as Int64, lists without
     // _version, a null _items with size 0 and a null list.
    B b;
    // The root is object 10 here, so a reader that assumes root 1 fails.
    b.Header(10).Lib(1);
    b.U8(3).I32(10).Str("SaveDatas").I32(5);
    for (auto m : {"shopPrice", "Money", "tablePrice", "shopID", "tableID"}) b.Str(m);
    b.I32(1);
    // With no types declared, each value says what it is: 8 then 9 introduces an Int64, and 10 is
    // null. That makes tablePrice a null list, which must read as empty.
    b.Ref(11).U8(8).U8(9).I64(123456).U8(10).Ref(12).Ref(13);
    // _size comes before _items here, so list members have to be found by name.
    b.U8(2).I32(11).Str(kList).I32(2).Str("_size").Str("_items");
    b.U8(8).U8(8).I32(2).Ref(14);
    // List 12 reuses the untyped layout: _size is a tagged Int32 of 0 and _items is null.
    b.U8(1).I32(12).I32(11).U8(8).U8(8).I32(0).U8(10);
    b.U8(1).I32(13).I32(11).U8(8).U8(16).Le(1, 8).Ref(15);  // _size as UInt64
    b.IntArray(14, {8, 9}).IntArray(15, {3}).End();
    cases.push_back({"UntypedRecordsAndBoxedValues", b.v, {123456, {}, {8, 9}, {3}, {}}});
  }
  {  // _items as BinaryArray (plain and with a lower bound), one list and one array written
     // inline as member values instead of by reference.
    B b;
    b.Header().Lib(2).SaveClass(kOrder);
    // Money, then shopID by reference; the next three members follow in kOrder.
    b.I32(9).Ref(3);
    b.ListTyped(30, 31, 2, 2);  // shopPrice inline, object 30
    b.Ref(4);
    b.U8(1).I32(6).I32(30);  // tablePrice inline via metadata reuse, its array inline too
    // Array 40 stands where the _items value of list 6 belongs: one dimension of length 3 with
    // lower bound 1, holding 11 12 13. The bound shifts the indices only, not the content.
    b.U8(7).I32(40).U8(3).I32(1).I32(3).I32(1).U8(0).U8(8).I32(11).I32(12).I32(13);
    // Back in list 6 after the inline array: its _size 3 and _version 1.
    b.I32(3).I32(1);
    // Both reuse the metadata of object 30, which was itself defined inside the root's values.
    b.ListReuse(3, 30, 7, 1).ListReuse(4, 30, 8, 2);
    // Length 2 but _size 1 in list 3, so only -1 belongs to shopID.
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
    // Kinds in member order: primitive, string, four system classes, object array, primitive
    // array.
    b.Bytes({0, 1, 3, 3, 3, 3, 5, 7});
    // Only some kinds need extra information: 2 makes Money a Byte, the four lists name their
    // class, and 6 makes `grid` an array of doubles. The string and the object array have none.
    b.U8(2).Str(kList).Str(kList).Str(kList).Str(kList).U8(6);
    b.I32(2);
    // Money takes a single byte. It must come out as 200; read as signed it would be -56.
    b.U8(200).U8(6).I32(50).Str("Lodge").Ref(3).Ref(4).Ref(5).Ref(6).Ref(51).Ref(52);
    GoodLists(b);
    // object[] with nulls in runs, a string, a boxed double and a reference back to the root.
    b.U8(16).I32(51).I32(300).U8(13).U8(200).U8(6).I32(53).Str("hi").U8(14).I32(97);
    // The entries have to fill the declared 300 slots exactly: 200 nulls, the string, 97 nulls,
    // the double and the reference.
    b.U8(8).U8(6).F64(2.5).Ref(1);
    // double[2,2] with lower bounds.
    b.U8(7).I32(52).U8(5).I32(2).I32(2).I32(2).I32(1).I32(-1).U8(0).U8(6);
    // Four values for the 2 by 2 shape.
    b.F64(1).F64(2).F64(3).F64(4);
    b.End();
    cases.push_back({"ExtraMembersIgnored", b.v, {200, {1}, {1}, {1}, {1}}});
  }

  return cases;
}

// Most cases have a single defect in an otherwise well-formed stream, so the expected message
// points at the right check.
struct BadCase {
  std::string name;
  std::vector<std::uint8_t> bytes;
  std::string error;  // expected part of the message
};

inline std::vector<BadCase> BadCases() {
  std::vector<BadCase> c;
  auto add = [&](std::string name, const B& b, std::string err) {
    c.push_back({std::move(name), b.v, std::move(err)});
  };
  // Takes the builder by value, lets `fn` extend that copy and hands it back, so a whole stream
  // fits into one argument of `add`.
  auto withLists = [](B b, auto fn) {
    fn(b);
    return b;
  };
  add("empty", B(), "truncated stream header at offset 0");
  add("wrong-first-record", B().Lib(2).End(), "serialisation header");
  add("unsupported-version", B().Header(1, 2).End(), "version 2.0");
  // The prefix decodes to 28 set bits, 268435455 bytes, while only "ab" follows.
  add("huge-string-length", B().Header().U8(12).I32(2).Bytes({0xFF, 0xFF, 0xFF, 0x7F}).Raw("ab"),
      "exceeds the 2 bytes left");
  // A 32-bit length needs at most five groups of seven bits, so a fifth byte that still announces
  // another is an error.
  add("six-byte-length-prefix",
      B().Header().U8(12).I32(2).Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x01}), "bad length prefix");
  add("negative-member-count", B().Header().Lib(2).U8(5).I32(1).Str("SaveDatas").I32(-1),
      "negative member count -1");
  add("huge-member-count", B().Header().Lib(2).U8(5).I32(1).Str("SaveDatas").I32(INT_MAX),
      "member count 2147483647 exceeds");
  add("negative-array-length", B().Header().U8(15).I32(1).I32(-5).U8(8), "negative array length");
  // One element follows where INT_MAX are promised.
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
  // Array 8 is absent as well, but the duplicate has to be reported, since it turns up while
  // records are still being read.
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
  // Object 7 exists but is an array with no class metadata, and gets the same message as an id
  // that was never seen.
  add("metadata-of-array", B().Header().IntArray(7, {}).U8(1).I32(3).I32(7), "metadata id 7");
  add("list-is-string",
      withLists(SaveHead(),
                [](B& b) {
                  b.ListTyped(3, 7, 1).ListReuse(4, 3, 8, 1).ListReuse(5, 3, 9, 1);
                  b.IntArray(7, {1}).IntArray(8, {1}).IntArray(9, {1}).U8(6).I32(6).Str("x").End();
                }),
      "not a list object");
  // The root is a class object, so this gets past the object check and fails on the missing list
  // members.
  add("list-is-root",
      withLists(SaveHead(kOrder, 1),
                [](B& b) {
                  b.ListTyped(3, 7, 1).ListReuse(4, 3, 8, 1).ListReuse(5, 3, 9, 1);
                  b.IntArray(7, {1}).IntArray(8, {1}).IntArray(9, {1}).End();
                }),
      "missing _items or _size");
  // List 4 names itself as its _items. The reader must look at the kind of the target and not
  // follow it round.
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
                  // List 4 by hand: null _items (10), _size 2, _version 0.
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
                  // Type 6 makes _size a Double. Even the whole number 1.0 is refused.
                  b.U8(4).I32(3).Str(kList).I32(2).Str("_items").Str("_size").Bytes({7, 0, 8, 6});
                  b.Ref(7).F64(1.0);
                  // ListReuse would write a third value, _version, which this two-member layout
                  // doesn't have.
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
                  // All four members share list 3, which is allowed, leaving the absent Money as
                  // the only defect.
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
                  // A boxed Int64 is accepted for Money when the value fits, as one of the foreign
                  // streams shows; 2 to the power 40 doesn't fit.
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
  // One null fills the first of two slots, so the object is still open when the end record
  // arrives.
  add("message-end-inside-object", B().Header().U8(16).I32(1).I32(2).U8(10).End(),
      "message end inside object 1");
  add("header-inside-object", B().Header().U8(16).I32(1).I32(1).Header(), "SerializedStreamHeader");
  add("top-level-reference", B().Header().Ref(1), "MemberReference");
  // The name is one letter short; everything else is in order.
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
  // .NET arrays have at most 32 dimensions.
  add("rank-too-high", B().Header().U8(7).I32(1).U8(2).I32(33), "invalid array rank 33");
  add("jagged-rank-two", B().Header().U8(7).I32(1).U8(1).I32(2), "invalid array rank 2");
  // 65536 * 65536 * 2 is 2 to the power 33, which wraps to 0 in 32 bits, so the product has to be
  // checked in a wider type or step by step.
  add("rectangular-too-many", B().Header().U8(7).I32(1).U8(2).I32(3).I32(65536).I32(65536).I32(2),
      "too many elements");
  add("invalid-array-shape", B().Header().U8(7).I32(1).U8(6), "invalid array shape 6");
  // C3 opens a two-byte character, but 41 isn't a continuation byte.
  add("invalid-utf8-char", B().Header().U8(15).I32(1).I32(1).U8(3).Bytes({0xC3, 0x41}),
      "invalid UTF-8 Char");
  add("invalid-primitive-type", B().Header().U8(15).I32(1).I32(1).U8(4),
      "invalid array element type 4");
  add("null-primitive-value", B().Header().U8(16).I32(1).I32(1).U8(8).U8(17),
      "invalid primitive type 17");
  // Type 18 is valid for a class member but not as the element type of a primitive array.
  add("primitive-string-array", B().Header().U8(15).I32(1).I32(1).U8(18).Str("a"),
      "primitive array of String");
  add("invalid-member-type", B().Header().U8(4).I32(1).Str("X").I32(1).Str("a").U8(9),
      "invalid member type 9");
  {  // Few bytes asking for many member slots: one wide class, then many reuses full of nulls.
    B b;
    b.Header().U8(2).I32(1).Str("Wide").I32(2000);
    for (int k = 0; k < 2000; ++k) b.Str("m");
    b.U8(14).I32(2000);
    // Each reuse costs 14 bytes and asks for 2000 slots: 598 of them claim 1196000 slots with 8372
    // bytes. Checking counts against the bytes left doesn't catch this, so a limit on the total is
    // needed.
    for (int k = 2; k < 600; ++k) b.U8(1).I32(k).I32(1).U8(14).I32(2000);
    add("member-slot-flood", b, "too many member slots");
  }
  return c;
}

}  // namespace fp::nrbf::cases
