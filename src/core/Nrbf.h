// Save-file codec. The game keeps its progress (money, the remaining price of every shop and
// table) in one stream in the .NET BinaryFormatter record layout (MS-NRBF), the format the save
// file is defined in. This module writes that layout and reads any well-formed stream of it
// (other writers order and share records differently) into a small record model; anything else
// is rejected with a message and a byte offset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace fp::nrbf {

// What the game stores.
struct SaveDatas {
  std::int32_t Money = 0;
  std::vector<std::int32_t> shopID, shopPrice, tableID, tablePrice;
  bool operator==(const SaveDatas&) const = default;
};

struct ReadResult {
  bool ok = false;
  std::string error;  // what went wrong and at which byte offset; empty when ok
};

// Assembly name under which SaveDatas is registered in the files we write.
inline constexpr const char* kGameLibraryName =
    "Assembly-CSharp, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";
// The .NET type name of List<int>, as written for each of the four lists.
inline constexpr const char* kIntListTypeName =
    "System.Collections.Generic.List`1[[System.Int32, mscorlib, Version=4.0.0.0, "
    "Culture=neutral, PublicKeyToken=b77a5c561934e089]]";

// Returns the complete stream for `save`.
std::vector<std::uint8_t> WriteSaveDatas(const SaveDatas& save);
// Appends the stream to `out`; a reused buffer with enough capacity is not reallocated.
void WriteSaveDatas(const SaveDatas& save, std::vector<std::uint8_t>& out);
// Reads one stream. On failure `out` is left untouched.
ReadResult ReadSaveDatas(std::span<const std::uint8_t> bytes, SaveDatas& out);

// ---- General record model -------------------------------------------------------------------

enum class RecordType : std::uint8_t {
  SerializedStreamHeader = 0,
  ClassWithId = 1,
  SystemClassWithMembers = 2,
  ClassWithMembers = 3,
  SystemClassWithMembersAndTypes = 4,
  ClassWithMembersAndTypes = 5,
  BinaryObjectString = 6,
  BinaryArray = 7,
  MemberPrimitiveTyped = 8,
  MemberReference = 9,
  ObjectNull = 10,
  MessageEnd = 11,
  BinaryLibrary = 12,
  ObjectNullMultiple256 = 13,
  ObjectNullMultiple = 14,
  ArraySinglePrimitive = 15,
  ArraySingleObject = 16,
  ArraySingleString = 17,
};

enum class PrimitiveType : std::uint8_t {
  None = 0,
  Boolean = 1,
  Byte = 2,
  Char = 3,
  Decimal = 5,
  Double = 6,
  Int16 = 7,
  Int32 = 8,
  Int64 = 9,
  SByte = 10,
  Single = 11,
  TimeSpan = 12,
  DateTime = 13,
  UInt16 = 14,
  UInt32 = 15,
  UInt64 = 16,
  Null = 17,
  String = 18,
};

enum class BinaryType : std::uint8_t {
  Primitive = 0,
  String = 1,
  Object = 2,
  SystemClass = 3,
  Class = 4,
  ObjectArray = 5,
  StringArray = 6,
  PrimitiveArray = 7,
};

enum class ArrayShape : std::uint8_t {
  Single = 0,
  Jagged = 1,
  Rectangular = 2,
  SingleOffset = 3,
  JaggedOffset = 4,
  RectangularOffset = 5,
};

// One member value or array element.
struct Value {
  enum class Kind : std::uint8_t { Null, Primitive, Reference };
  Kind kind = Kind::Null;
  PrimitiveType type = PrimitiveType::None;  // for Primitive
  // Reference: the object id. Null inside arrays: how many consecutive null elements this entry
  // stands for (a run of nulls costs one entry, whatever its length).
  std::int32_t ref = 0;
  std::uint32_t nullCount = 1;
  // Primitive payload: signed types (and TimeSpan, DateTime raw ticks) in i, unsigned types,
  // Boolean and Char (as code point) in u, Single and Double in d, Decimal and String in text.
  std::int64_t i = 0;
  std::uint64_t u = 0;
  double d = 0.0;
  std::string text;

  bool IsNull() const { return kind == Kind::Null; }
  bool IsReference() const { return kind == Kind::Reference; }
  bool IsPrimitive() const { return kind == Kind::Primitive; }
  // An integer primitive of any width, if it fits in int32.
  bool AsInt32(std::int32_t& v) const;
};

// Member layout shared by all objects of one class (ClassWithId reuses it).
struct ClassMeta {
  std::string name;
  std::vector<std::string> memberNames;
  bool hasTypes = false;  // member types were given (…AndTypes records)
  std::vector<BinaryType> memberTypes;
  std::vector<PrimitiveType> memberPrimitives;  // for Primitive / PrimitiveArray members
  std::vector<std::string> memberClassNames;    // for SystemClass / Class members
  std::int32_t libraryId = 0;                   // 0 for system classes
  bool system = false;
};

struct Object {
  enum class Kind : std::uint8_t { Class, Array, String };
  Kind kind = Kind::Class;
  RecordType record = RecordType::ClassWithMembersAndTypes;
  std::int32_t id = 0;
  std::size_t offset = 0;  // byte offset of the record in the stream

  // Class
  std::size_t meta = 0;  // index into Graph::metas
  std::vector<Value> members;

  // Array
  ArrayShape shape = ArrayShape::Single;
  std::vector<std::int32_t> lengths, lowerBounds;
  BinaryType elementType = BinaryType::Primitive;
  PrimitiveType elementPrimitive = PrimitiveType::None;
  std::string elementClassName;
  std::vector<Value> elements;  // null runs compressed, see Value::nullCount
  std::int64_t elementCount = 0;

  // String
  std::string text;
};

struct Graph {
  std::int32_t rootId = 0;
  std::int32_t headerId = 0;
  std::vector<Object> objects;  // in stream order
  std::vector<ClassMeta> metas;
  std::unordered_map<std::int32_t, std::size_t> byId;  // object id -> index into objects
  std::unordered_map<std::int32_t, std::string> libraries;

  const Object* Find(std::int32_t id) const;
  const ClassMeta& MetaOf(const Object& o) const { return metas[o.meta]; }
  // The member value named `name` of a class object, or nullptr.
  const Value* Member(const Object& o, std::string_view name) const;
};

// Reads every record of one stream, checks every length, id and reference, and resolves nothing
// beyond that. Forward references are allowed; all must resolve by the end of the stream.
ReadResult ReadGraph(std::span<const std::uint8_t> bytes, Graph& out);

}  // namespace fp::nrbf
