/*
 * Converts the save record to and from the .NET binary serialisation format. Writing computes the
 * stream's size, then emits a fixed layout with fixed object ids. Reading has two stages:
 * GraphReader turns the bytes into a Graph of objects, checking counts, ids and references on the
 * way, and ReadSaveDatas then looks up Money and the four lists in that graph by member name. A
 * failed step returns false up the call chain with a text that names the place, and the caller's
 * output is replaced only after a complete read.
 */
#include "core/Nrbf.h"

#include <cstring>
#include <limits>
#include <utility>

namespace fp::nrbf {

namespace {

// ---- Writing ---------------------------------------------------------------------------------

constexpr const char* kSaveClassName = "SaveDatas";
// The order is part of the layout: WriteSaveDatas emits one primitive type for Money and then four
// list types, and entries 1 to 4 must stay in step with ListOf(0) to ListOf(3). ReadSaveDatas asks
// for the same names, so a rename has to be made in both places.
constexpr const char* kSaveMembers[5] = {"Money", "shopID", "shopPrice", "tableID", "tablePrice"};
// WriteSaveDatas emits types and values in this order: array reference, size, version.
constexpr const char* kListMembers[3] = {"_items", "_size", "_version"};
// Object ids must differ within a stream. List i is object 3 + i and its array is object 7 + i, so
// tableID (i = 2) is object 5 with its values in object 9.
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kLibraryId = 2;
constexpr std::int32_t kFirstListId = 3;   // lists 3..6
constexpr std::int32_t kFirstItemsId = 7;  // their _items arrays 7..10

// Bytes needed by a length prefix that stores seven bits per byte: 127 takes one byte, 128 and 300
// take two. Zero still takes one.
std::size_t VarintSize(std::size_t n) {
  std::size_t s = 1;
  while (n >= 0x80) {
    n >>= 7;
    ++s;
  }
  return s;
}

std::size_t LpsSize(std::string_view s) {
  return VarintSize(s.size()) + s.size();
}

// Appends into a vector whose capacity was reserved up front, so no reallocation happens.
class Out {
 public:
  // Keeps a reference, so the vector must outlive the writer.
  explicit Out(std::vector<std::uint8_t>& v) : v_(v) {}
  void U8(std::uint8_t b) { v_.push_back(b); }
  void I32(std::int32_t x) {
    // Little-endian. Going through the unsigned type gives negative values their two's complement
    // bytes: -1 becomes FF FF FF FF, and 300 becomes 2C 01 00 00.
    const auto u = static_cast<std::uint32_t>(x);
    const std::uint8_t b[4] = {static_cast<std::uint8_t>(u), static_cast<std::uint8_t>(u >> 8),
                               static_cast<std::uint8_t>(u >> 16),
                               static_cast<std::uint8_t>(u >> 24)};
    v_.insert(v_.end(), b, b + 4);
  }
  void Lps(std::string_view s) {
    std::size_t n = s.size();
    // Low seven bits first, with the high bit set while more bytes follow: length 300 is written
    // as AC 02. The byte count has to agree with VarintSize.
    while (n >= 0x80) {
      U8(static_cast<std::uint8_t>(n | 0x80));
      n >>= 7;
    }
    U8(static_cast<std::uint8_t>(n));
    v_.insert(v_.end(), s.begin(), s.end());
  }

 private:
  std::vector<std::uint8_t>& v_;
};

// Gives the four lists an index, so that sizes, references and arrays are written by loops in one
// common order. Any index other than 0, 1 or 2 yields tablePrice.
const std::vector<std::int32_t>& ListOf(const SaveDatas& s, int i) {
  switch (i) {
    case 0:
      return s.shopID;
    case 1:
      return s.shopPrice;
    case 2:
      return s.tableID;
    default:
      return s.tablePrice;
  }
}

// Mirrors WriteSaveDatas term by term and must change with it. The result is only used to reserve
// capacity, so it does not affect the bytes written. An array costs 10 bytes plus 4 per entry:
// three entries take 22.
std::size_t StreamSize(const SaveDatas& s) {
  std::size_t n = 17;                                  // header
  n += 1 + 4 + LpsSize(kGameLibraryName);              // library
  n += 1 + 4 + LpsSize(kSaveClassName) + 4;            // class info
  for (const char* m : kSaveMembers) n += LpsSize(m);  // member names
  n += 5 + 1 + 4 * LpsSize(kIntListTypeName) + 4;      // types, infos, library id
  n += 4 + 4 * 5;                                      // Money + four references
  n += 1 + 4 + LpsSize(kIntListTypeName) + 4;          // first list's class info
  for (const char* m : kListMembers) n += LpsSize(m);  // its member names
  n += 3 + 3;                                          // its types and infos
  n += 5 + 8;                                          // its values
  n += 3 * (1 + 4 + 4 + 5 + 8);                        // the other three lists
  for (int i = 0; i < 4; ++i) n += 1 + 4 + 4 + 1 + 4 * ListOf(s, i).size();  // arrays
  n += 1;                                                                    // message end
  return n;
}

// ---- Reading ---------------------------------------------------------------------------------

std::size_t MinPrimitiveSize(PrimitiveType t) {
  // A lower bound on the encoded size, used to check an array's length before its elements are
  // allocated. Types of variable length, such as Char and Decimal, count as their minimum of one
  // byte.
  switch (t) {
    case PrimitiveType::Int16:
    case PrimitiveType::UInt16:
      return 2;
    case PrimitiveType::Int32:
    case PrimitiveType::UInt32:
    case PrimitiveType::Single:
      return 4;
    case PrimitiveType::Int64:
    case PrimitiveType::UInt64:
    case PrimitiveType::Double:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime:
      return 8;
    default:
      return 1;
  }
}

bool IsValuePrimitive(std::uint8_t t) {
  // Codes 4 and 17 lie inside the range but are refused, since Primitive has no way to read a
  // value for them.
  return t >= 1 && t <= 18 && t != 4 && t != 17;
}

const char* RecordName(std::uint8_t t) {
  // Indexed by record code, so the order is fixed: MessageEnd has to stay at index 11. Used for
  // error texts only.
  static constexpr const char* kNames[] = {"SerializedStreamHeader",
                                           "ClassWithId",
                                           "SystemClassWithMembers",
                                           "ClassWithMembers",
                                           "SystemClassWithMembersAndTypes",
                                           "ClassWithMembersAndTypes",
                                           "BinaryObjectString",
                                           "BinaryArray",
                                           "MemberPrimitiveTyped",
                                           "MemberReference",
                                           "ObjectNull",
                                           "MessageEnd",
                                           "BinaryLibrary",
                                           "ObjectNullMultiple256",
                                           "ObjectNullMultiple",
                                           "ArraySinglePrimitive",
                                           "ArraySingleObject",
                                           "ArraySingleString"};
  return t < std::size(kNames) ? kNames[t] : "unknown record";
}

// An object whose slots are still being read. It stores an index and not a pointer because the
// object list grows meanwhile. While a frame is on the stack, next is below total.
struct Frame {
  std::size_t object;
  std::int64_t next;
  std::int64_t total;
};

// A reference seen while reading, with its offset for the error text. Its target may come later in
// the stream, so Run checks it at the end.
struct PendingRef {
  std::int32_t id;
  std::size_t offset;
};

// Parses one stream in a single forward pass. Nested objects are kept on the explicit stack
// frames_, so deep nesting uses heap memory and not call depth. Run may be called once per reader;
// the bytes and the graph must outlive it.
class GraphReader {
 public:
  GraphReader(std::span<const std::uint8_t> bytes, Graph& g)
      : p_(bytes.data()), n_(bytes.size()), g_(g), slotBudget_(2 * bytes.size() + 4096) {}

  bool Run();
  std::string& Error() { return err_; }

 private:
  // -- cursor
  std::size_t Left() const { return n_ - pos_; }
  // Returns false in every case, so a caller can record the error and leave with one return
  // statement.
  bool Fail(std::size_t at, std::string what) {
    err_ = std::move(what) + " at offset " + std::to_string(at);
    return false;
  }
  // Checks without consuming. Comparing with the bytes left avoids computing pos_ + k, which could
  // wrap.
  bool Need(std::size_t k, const char* what) {
    if (Left() < k) return Fail(pos_, std::string("truncated ") + what);
    return true;
  }
  bool U8(std::uint8_t& v, const char* what) {
    if (!Need(1, what)) return false;
    v = p_[pos_++];
    return true;
  }
  // Does no bounds check: the caller must have secured k bytes first, with k at most 8. Bytes 2C
  // 01 00 00 give 300.
  std::uint64_t RawLe(std::size_t k) {
    std::uint64_t v = 0;
    for (std::size_t i = 0; i < k; ++i) v |= static_cast<std::uint64_t>(p_[pos_ + i]) << (8 * i);
    pos_ += k;
    return v;
  }
  bool I32(std::int32_t& v, const char* what) {
    if (!Need(4, what)) return false;
    v = static_cast<std::int32_t>(static_cast<std::uint32_t>(RawLe(4)));
    return true;
  }
  bool Count(std::int32_t& v, const char* what) {
    // Remembered before reading, so the error points at the number and not behind it.
    const std::size_t at = pos_;
    if (!I32(v, what)) return false;
    if (v < 0) return Fail(at, std::string("negative ") + what + " " + std::to_string(v));
    return true;
  }
  bool Lps(std::string& s, const char* what);
  bool Primitive(PrimitiveType t, Value& v);
  bool PrimitiveTypeByte(PrimitiveType& t, const char* what);
  bool AdditionalInfo(BinaryType bt, PrimitiveType& prim, std::string& cls);

  // -- records
  bool Header();
  bool Library();
  bool ObjectRecord(std::uint8_t rt, std::size_t at, std::size_t& index);
  bool ClassRecord(std::uint8_t rt, std::size_t at, std::size_t& index);
  bool ArrayRecord(std::uint8_t rt, std::size_t at, std::size_t& index);
  bool NewObject(std::int32_t id, std::size_t at, Object::Kind kind, std::uint8_t rt,
                 std::size_t& index);
  bool PushIfPending(std::size_t index);
  bool FillSlot();

  const std::uint8_t* p_;
  std::size_t n_;
  std::size_t pos_ = 0;
  Graph& g_;
  std::string err_;
  std::vector<Frame> frames_;
  std::vector<PendingRef> refs_;
  std::size_t slotBudget_;  // class member slots we are still willing to allocate
};

// Reads a length prefix and that many bytes. The prefix carries seven bits per byte, low bits
// first: AC 02 gives 0x2C + (2 << 7) = 300.
bool GraphReader::Lps(std::string& s, const char* what) {
  const std::size_t at = pos_;
  std::uint32_t len = 0;
  for (int i = 0;; ++i) {
    std::uint8_t b = 0;
    if (!U8(b, what)) return false;
    // The fifth byte supplies bits 28 to 30. A larger value, or a continuation bit, would take the
    // length beyond 31 bits.
    if (i == 4) {
      if (b > 0x07) return Fail(at, std::string("bad length prefix of ") + what);
      len |= static_cast<std::uint32_t>(b) << 28;
      break;
    }
    len |= static_cast<std::uint32_t>(b & 0x7F) << (7 * i);
    if (!(b & 0x80)) break;
  }
  // Checked before assigning, so a false length cannot cause a huge allocation or a read past the
  // end.
  if (len > Left()) {
    return Fail(at, std::string(what) + " length " + std::to_string(len) + " exceeds the " +
                        std::to_string(Left()) + " bytes left");
  }
  s.assign(reinterpret_cast<const char*>(p_ + pos_), len);
  pos_ += len;
  return true;
}

bool GraphReader::PrimitiveTypeByte(PrimitiveType& t, const char* what) {
  const std::size_t at = pos_;
  std::uint8_t b = 0;
  if (!U8(b, what)) return false;
  // Refuses the code here, before it is cast and stored as a type.
  if (!IsValuePrimitive(b))
    return Fail(at, std::string("invalid ") + what + " " + std::to_string(b));
  t = static_cast<PrimitiveType>(b);
  return true;
}

// Reads one raw value into the field that suits its type: i for signed numbers and times, u for
// unsigned ones, Boolean and Char, d for floating point, text for Decimal and String. AsInt32
// relies on this split.
bool GraphReader::Primitive(PrimitiveType t, Value& v) {
  const std::size_t at = pos_;
  v.kind = Value::Kind::Primitive;
  v.type = t;
  switch (t) {
    case PrimitiveType::Boolean:
    case PrimitiveType::Byte: {
      std::uint8_t b = 0;
      if (!U8(b, "primitive value")) return false;
      // Any non-zero byte counts as true and is stored as 1.
      v.u = (t == PrimitiveType::Boolean) ? (b != 0) : b;
      return true;
    }
    case PrimitiveType::SByte:
      if (!Need(1, "SByte")) return false;
      // The narrow cast restores the sign: byte FF becomes -1, not 255.
      v.i = static_cast<std::int8_t>(RawLe(1));
      return true;
    case PrimitiveType::Int16:
      if (!Need(2, "Int16")) return false;
      v.i = static_cast<std::int16_t>(RawLe(2));
      return true;
    case PrimitiveType::UInt16:
      if (!Need(2, "UInt16")) return false;
      v.u = RawLe(2);
      return true;
    case PrimitiveType::Int32:
      if (!Need(4, "Int32")) return false;
      v.i = static_cast<std::int32_t>(static_cast<std::uint32_t>(RawLe(4)));
      return true;
    case PrimitiveType::UInt32:
      if (!Need(4, "UInt32")) return false;
      v.u = RawLe(4);
      return true;
    case PrimitiveType::Int64:
    case PrimitiveType::TimeSpan:
    case PrimitiveType::DateTime:
      if (!Need(8, "64-bit value")) return false;
      v.i = static_cast<std::int64_t>(RawLe(8));
      return true;
    case PrimitiveType::UInt64:
      if (!Need(8, "UInt64")) return false;
      v.u = RawLe(8);
      return true;
    case PrimitiveType::Single: {
      if (!Need(4, "Single")) return false;
      const auto bits = static_cast<std::uint32_t>(RawLe(4));
      float f = 0;
      // Copies the bit pattern, since a numeric cast would convert the integer's value instead.
      std::memcpy(&f, &bits, 4);
      v.d = f;
      return true;
    }
    case PrimitiveType::Double: {
      if (!Need(8, "Double")) return false;
      const std::uint64_t bits = RawLe(8);
      std::memcpy(&v.d, &bits, 8);
      return true;
    }
    case PrimitiveType::Char: {
      // One UTF-8 encoded character.
      std::uint8_t b0 = 0;
      if (!U8(b0, "Char")) return false;
      std::size_t extra = 0;
      std::uint32_t cp = 0;
      // The first byte tells how many continuation bytes follow and supplies the top bits. For E2
      // 82 AC extra is 2 and cp starts at 2; the loop makes it 0x82 and then 0x20AC.
      if (b0 < 0x80) {
        cp = b0;
      } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1;
        cp = b0 & 0x1F;
      } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2;
        cp = b0 & 0x0F;
      } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3;
        cp = b0 & 0x07;
      } else {
        return Fail(at, "invalid UTF-8 Char");
      }
      // Covers the unchecked reads in the loop below.
      if (!Need(extra, "Char")) return false;
      for (std::size_t k = 0; k < extra; ++k) {
        const std::uint8_t b = p_[pos_++];
        if ((b & 0xC0) != 0x80) return Fail(at, "invalid UTF-8 Char");
        cp = (cp << 6) | (b & 0x3F);
      }
      if (cp > 0x10FFFF) return Fail(at, "invalid UTF-8 Char");
      v.u = cp;
      return true;
    }
    case PrimitiveType::Decimal:
      return Lps(v.text, "Decimal");
    case PrimitiveType::String:
      return Lps(v.text, "String");
    default:
      return Fail(at, "invalid primitive type " + std::to_string(static_cast<int>(t)));
  }
}

// Reads what follows a type code: a primitive code, a class name, or a class name with library id.
// Other types carry nothing, and the outputs stay untouched.
bool GraphReader::AdditionalInfo(BinaryType bt, PrimitiveType& prim, std::string& cls) {
  switch (bt) {
    case BinaryType::Primitive:
    case BinaryType::PrimitiveArray:
      return PrimitiveTypeByte(prim, "primitive type");
    case BinaryType::SystemClass:
      return Lps(cls, "class name");
    case BinaryType::Class: {
      std::int32_t lib = 0;
      // The library id is read only to move past it; its value is not kept or checked.
      return Lps(cls, "class name") && I32(lib, "library id");
    }
    default:
      return true;
  }
}

// Reads the 17 fixed bytes: a zero record code, then root id, header id, major and minor version.
// Whether the root exists can only be checked once the whole stream is read.
bool GraphReader::Header() {
  std::uint8_t rt = 0;
  if (!U8(rt, "stream header")) return false;
  if (rt != 0) return Fail(0, "stream does not start with a serialisation header");
  std::int32_t major = 0, minor = 0;
  if (!I32(g_.rootId, "root id") || !I32(g_.headerId, "header id") ||
      !I32(major, "major version") || !I32(minor, "minor version")) {
    return false;
  }
  if (major != 1 || minor != 0) {
    return Fail(
        9, "unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
  }
  return true;
}

bool GraphReader::Library() {
  const std::size_t at = pos_;
  std::int32_t id = 0;
  std::string name;
  if (!I32(id, "library id") || !Lps(name, "library name")) return false;
  // emplace leaves an existing entry alone and reports it, which is how a repeated id is noticed.
  if (!g_.libraries.emplace(id, std::move(name)).second) {
    return Fail(at, "duplicate library id " + std::to_string(id));
  }
  return true;
}

// Registers an object under its id and returns its position in the list. Appending can move the
// existing objects, so callers must not hold a reference to one across this call.
bool GraphReader::NewObject(std::int32_t id, std::size_t at, Object::Kind kind, std::uint8_t rt,
                            std::size_t& index) {
  index = g_.objects.size();
  if (!g_.byId.emplace(id, index).second) {
    return Fail(at, "duplicate object id " + std::to_string(id));
  }
  Object& o = g_.objects.emplace_back();
  o.kind = kind;
  o.record = static_cast<RecordType>(rt);
  o.id = id;
  o.offset = at;
  return true;
}

// Reads a class record up to its member values; those are filled in later by FillSlot. The record
// either brings its own member table or, as ClassWithId, names an earlier object whose table it
// shares.
bool GraphReader::ClassRecord(std::uint8_t rt, std::size_t at, std::size_t& index) {
  const auto type = static_cast<RecordType>(rt);
  std::int32_t id = 0;
  if (!I32(id, "object id")) return false;
  std::size_t meta = 0;
  if (type == RecordType::ClassWithId) {
    const std::size_t mat = pos_;
    std::int32_t metaId = 0;
    if (!I32(metaId, "metadata id")) return false;
    const auto it = g_.byId.find(metaId);
    // The object itself is registered only at the end of this method, so a record cannot name
    // itself as its source.
    if (it == g_.byId.end() || g_.objects[it->second].kind != Object::Kind::Class) {
      return Fail(
          mat, "metadata id " + std::to_string(metaId) + " does not name an earlier class record");
    }
    meta = g_.objects[it->second].meta;
  } else {
    ClassMeta m;
    m.system = type == RecordType::SystemClassWithMembers ||
               type == RecordType::SystemClassWithMembersAndTypes;
    m.hasTypes = type == RecordType::SystemClassWithMembersAndTypes ||
                 type == RecordType::ClassWithMembersAndTypes;
    std::int32_t count = 0;
    if (!Lps(m.name, "class name")) return false;
    const std::size_t cat = pos_;
    if (!Count(count, "member count")) return false;
    // Each member name takes at least its one-byte length prefix, so more members than bytes left
    // is impossible. This bounds the resize below.
    if (static_cast<std::size_t>(count) > Left()) {
      return Fail(cat, "member count " + std::to_string(count) + " exceeds the bytes left");
    }
    m.memberNames.resize(static_cast<std::size_t>(count));
    for (auto& name : m.memberNames) {
      if (!Lps(name, "member name")) return false;
    }
    if (m.hasTypes) {
      // Secures one byte per member for the unchecked reads in the loop.
      if (!Need(static_cast<std::size_t>(count), "member types")) return false;
      m.memberTypes.resize(static_cast<std::size_t>(count));
      for (auto& bt : m.memberTypes) {
        const std::uint8_t b = p_[pos_];
        if (b > 7) return Fail(pos_, "invalid member type " + std::to_string(b));
        bt = static_cast<BinaryType>(b);
        ++pos_;
      }
      m.memberPrimitives.assign(m.memberTypes.size(), PrimitiveType::None);
      m.memberClassNames.resize(m.memberTypes.size());
      // All type codes come first and their details follow in the same order, hence a second pass.
      // The three member arrays stay parallel to memberNames.
      for (std::size_t k = 0; k < m.memberTypes.size(); ++k) {
        if (!AdditionalInfo(m.memberTypes[k], m.memberPrimitives[k], m.memberClassNames[k])) {
          return false;
        }
      }
    }
    if (!m.system) {
      const std::size_t lat = pos_;
      if (!I32(m.libraryId, "library id")) return false;
      // A library must be declared before the first class that uses it.
      if (!g_.libraries.contains(m.libraryId)) {
        return Fail(lat, "unknown library id " + std::to_string(m.libraryId));
      }
    }
    meta = g_.metas.size();
    g_.metas.push_back(std::move(m));
  }
  const std::size_t count = g_.metas[meta].memberNames.size();
  // A ClassWithId record takes nine bytes but can repeat a wide member table, so its size does not
  // limit its slots. The budget, twice the stream length plus 4096, limits the total over all
  // class records.
  if (count > slotBudget_) return Fail(at, "too many member slots for the stream size");
  slotBudget_ -= count;
  if (!NewObject(id, at, Object::Kind::Class, rt, index)) return false;
  Object& o = g_.objects[index];
  o.meta = meta;
  o.members.resize(count);
  return true;
}

// Reads an array record. Primitive elements follow directly and are read here; for other element
// types only the header is read, and FillSlot adds the elements one record at a time.
bool GraphReader::ArrayRecord(std::uint8_t rt, std::size_t at, std::size_t& index) {
  const auto type = static_cast<RecordType>(rt);
  std::int32_t id = 0;
  if (!I32(id, "object id")) return false;
  Object a;
  a.kind = Object::Kind::Array;
  if (type == RecordType::BinaryArray) {
    std::uint8_t shape = 0;
    const std::size_t sat = pos_;
    if (!U8(shape, "array shape")) return false;
    if (shape > 5) return Fail(sat, "invalid array shape " + std::to_string(shape));
    a.shape = static_cast<ArrayShape>(shape);
    const std::size_t rat = pos_;
    std::int32_t rank = 0;
    if (!I32(rank, "array rank")) return false;
    const bool multi =
        a.shape == ArrayShape::Rectangular || a.shape == ArrayShape::RectangularOffset;
    // Only the two rectangular shapes may have more than one dimension.
    if (rank < 1 || rank > 32 || (!multi && rank != 1)) {
      return Fail(rat, "invalid array rank " + std::to_string(rank));
    }
    a.lengths.resize(static_cast<std::size_t>(rank));
    std::int64_t total = 1;
    for (auto& len : a.lengths) {
      if (!Count(len, "array length")) return false;
      // Cannot overflow: total is at most 2^31 - 1 before each step and so is len, which keeps the
      // product below 2^62. A zero length makes the whole array empty.
      total *= len;
      if (total > std::numeric_limits<std::int32_t>::max()) {
        return Fail(rat, "array has too many elements");
      }
    }
    a.elementCount = total;
    // Shape codes 3 to 5 carry one lower bound per dimension. The bounds are stored and do not
    // change the element count.
    if (shape >= 3) {
      a.lowerBounds.resize(static_cast<std::size_t>(rank));
      for (auto& lb : a.lowerBounds) {
        if (!I32(lb, "array lower bound")) return false;
      }
    }
    const std::size_t tat = pos_;
    std::uint8_t bt = 0;
    if (!U8(bt, "array element type")) return false;
    if (bt > 7) return Fail(tat, "invalid array element type " + std::to_string(bt));
    a.elementType = static_cast<BinaryType>(bt);
    if (!AdditionalInfo(a.elementType, a.elementPrimitive, a.elementClassName)) return false;
  } else {
    std::int32_t len = 0;
    if (!Count(len, "array length")) return false;
    a.lengths.assign(1, len);
    a.elementCount = len;
    if (type == RecordType::ArraySinglePrimitive) {
      a.elementType = BinaryType::Primitive;
      if (!PrimitiveTypeByte(a.elementPrimitive, "array element type")) return false;
      if (a.elementPrimitive == PrimitiveType::String) {
        return Fail(at, "primitive array of String");
      }
    } else {
      a.elementType =
          type == RecordType::ArraySingleString ? BinaryType::String : BinaryType::Object;
    }
  }
  if (a.elementType == BinaryType::Primitive) {
    // Raw values follow; their count is bounded by the bytes left.
    const std::size_t min = MinPrimitiveSize(a.elementPrimitive);
    // Dividing avoids an overflowing product. With 10 bytes left, an Int32 array may hold at most
    // 10 / 4 = 2 elements. The check comes before the resize, so the allocation stays in
    // proportion to the stream.
    if (static_cast<std::uint64_t>(a.elementCount) > Left() / min) {
      return Fail(
          at, "array of " + std::to_string(a.elementCount) + " elements exceeds the bytes left");
    }
    a.elements.resize(static_cast<std::size_t>(a.elementCount));
    // The bound above already guarantees four bytes per element, so this common case reads without
    // checking each one.
    if (a.elementPrimitive == PrimitiveType::Int32) {
      for (auto& e : a.elements) {
        e.kind = Value::Kind::Primitive;
        e.type = PrimitiveType::Int32;
        e.i = static_cast<std::int32_t>(static_cast<std::uint32_t>(RawLe(4)));
      }
    } else {
      for (auto& e : a.elements) {
        if (!Primitive(a.elementPrimitive, e)) return false;
      }
    }
  }
  if (!NewObject(id, at, Object::Kind::Array, rt, index)) return false;
  Object& o = g_.objects[index];
  // The move below replaces the whole registered object, so the fields NewObject has set are
  // carried over first.
  a.kind = o.kind;
  a.record = o.record;
  a.id = o.id;
  a.offset = o.offset;
  o = std::move(a);
  return true;
}

// Dispatches the records that define an object with an id. On success index names the new object,
// whose slots may still be unread, so the caller has to pass it to PushIfPending.
bool GraphReader::ObjectRecord(std::uint8_t rt, std::size_t at, std::size_t& index) {
  switch (static_cast<RecordType>(rt)) {
    case RecordType::ClassWithId:
    case RecordType::SystemClassWithMembers:
    case RecordType::ClassWithMembers:
    case RecordType::SystemClassWithMembersAndTypes:
    case RecordType::ClassWithMembersAndTypes:
      return ClassRecord(rt, at, index);
    case RecordType::BinaryArray:
    case RecordType::ArraySinglePrimitive:
    case RecordType::ArraySingleObject:
    case RecordType::ArraySingleString:
      return ArrayRecord(rt, at, index);
    case RecordType::BinaryObjectString: {
      std::int32_t id = 0;
      std::string text;
      if (!I32(id, "object id") || !Lps(text, "string")) return false;
      if (!NewObject(id, at, Object::Kind::String, rt, index)) return false;
      g_.objects[index].text = std::move(text);
      return true;
    }
    default:
      return Fail(at, std::string("unexpected ") + RecordName(rt) + " record (type " +
                          std::to_string(rt) + ")");
  }
}

// Opens a frame for an object that still needs values. A class without members, an empty array, a
// string and a primitive array are complete already; a frame for them would never reach its total.
// It returns true in every case so that callers can chain it.
bool GraphReader::PushIfPending(std::size_t index) {
  const Object& o = g_.objects[index];
  std::int64_t total = 0;
  if (o.kind == Object::Kind::Class) {
    total = static_cast<std::int64_t>(o.members.size());
  } else if (o.kind == Object::Kind::Array && o.elementType != BinaryType::Primitive) {
    total = o.elementCount;
  }
  if (total > 0) frames_.push_back({index, 0, total});
  return true;
}

// Reads the next member value or array element of the innermost unfinished object.
bool GraphReader::FillSlot() {
  // This reference stays valid because nothing below pushes a frame until the last step, when f is
  // no longer used.
  Frame& f = frames_.back();
  const std::size_t objIndex = f.object;
  const bool isClass = g_.objects[objIndex].kind == Object::Kind::Class;
  if (isClass) {
    const ClassMeta& m = g_.metas[g_.objects[objIndex].meta];
    const auto k = static_cast<std::size_t>(f.next);
    // A member declared primitive is stored as a bare value with no record code in front. Without
    // type information each member starts with a record, and primitives arrive as
    // MemberPrimitiveTyped.
    if (m.hasTypes && m.memberTypes[k] == BinaryType::Primitive) {
      if (!Primitive(m.memberPrimitives[k], g_.objects[objIndex].members[k])) return false;
      if (++f.next == f.total) frames_.pop_back();
      return true;
    }
  }
  const std::size_t at = pos_;
  std::uint8_t rt = 0;
  if (!U8(rt, "record type")) return false;
  Value v;
  std::int64_t slots = 1;
  std::size_t newIndex = 0;
  bool nested = false;
  switch (static_cast<RecordType>(rt)) {
    case RecordType::BinaryLibrary:
      // A library may be declared between two values. It fills no slot, so next stays put and the
      // following call tries the same slot again.
      return Library();
    case RecordType::ObjectNull:
      break;
    case RecordType::ObjectNullMultiple256:
    case RecordType::ObjectNullMultiple: {
      std::int32_t count = 0;
      if (rt == static_cast<std::uint8_t>(RecordType::ObjectNullMultiple256)) {
        std::uint8_t c = 0;
        if (!U8(c, "null count")) return false;
        count = c;
      } else if (!Count(count, "null count")) {
        return false;
      }
      // A run of zero would make no progress, and one longer than the slots left would write past
      // the members.
      if (count < 1 || count > f.total - f.next) {
        return Fail(at, "null run of " + std::to_string(count) + " does not fit the " +
                            std::to_string(f.total - f.next) + " slots left");
      }
      slots = count;
      v.nullCount = static_cast<std::uint32_t>(count);
      break;
    }
    case RecordType::MemberReference:
      v.kind = Value::Kind::Reference;
      if (!I32(v.ref, "reference id")) return false;
      refs_.push_back({v.ref, at});
      break;
    case RecordType::MemberPrimitiveTyped: {
      PrimitiveType t = PrimitiveType::None;
      if (!PrimitiveTypeByte(t, "primitive type") || !Primitive(t, v)) return false;
      break;
    }
    case RecordType::MessageEnd:
      return Fail(at, "message end inside object " + std::to_string(g_.objects[objIndex].id));
    default:
      if (!ObjectRecord(rt, at, newIndex)) return false;
      // The nested object lives in the graph's list; the slot only keeps its id, just as for an
      // explicit reference.
      v.kind = Value::Kind::Reference;
      v.ref = g_.objects[newIndex].id;
      nested = true;
      break;
  }
  // ObjectRecord may have grown the object list (so re-fetch the object), never the frames.
  Object& o = g_.objects[objIndex];
  // A class gets one value per member, so a null run is spread out. An array keeps the run as one
  // value with its nullCount: three nulls in a row add one element but advance next by 3, so
  // elements can be shorter than elementCount.
  if (isClass) {
    const auto k = static_cast<std::size_t>(f.next);
    for (std::int64_t s = 0; s < slots; ++s) {
      o.members[k + static_cast<std::size_t>(s)] = v;
      o.members[k + static_cast<std::size_t>(s)].nullCount = 1;
    }
  } else {
    o.elements.push_back(std::move(v));
  }
  f.next += slots;
  // The parent is advanced, and closed if full, before the child's frame goes on top. The child's
  // values follow next in the stream, and the parent resumes after them.
  if (f.next == f.total) frames_.pop_back();
  if (nested) return PushIfPending(newIndex);
  return true;
}

// Alternates between two states: with an open frame the next bytes belong to the innermost object,
// otherwise a new top-level record begins. MessageEnd ends the loop only in the second state. The
// checks that need the complete graph come last.
bool GraphReader::Run() {
  if (!Header()) return false;
  for (;;) {
    if (!frames_.empty()) {
      if (!FillSlot()) return false;
      continue;
    }
    const std::size_t at = pos_;
    std::uint8_t rt = 0;
    if (!U8(rt, "record type")) return false;
    if (rt == static_cast<std::uint8_t>(RecordType::MessageEnd)) break;
    if (rt == static_cast<std::uint8_t>(RecordType::BinaryLibrary)) {
      if (!Library()) return false;
      continue;
    }
    std::size_t index = 0;
    if (!ObjectRecord(rt, at, index) || !PushIfPending(index)) return false;
  }
  if (pos_ != n_) return Fail(pos_, "trailing bytes after message end");
  // Done at the end because references may point forward, as the ones written by WriteSaveDatas
  // do.
  for (const PendingRef& r : refs_) {
    if (!g_.byId.contains(r.id)) {
      return Fail(r.offset, "reference to undefined object " + std::to_string(r.id));
    }
  }
  if (!g_.byId.contains(g_.rootId)) {
    // The root id stands at byte 1, right after the header's record code.
    return Fail(1, "root object " + std::to_string(g_.rootId) + " is not in the stream");
  }
  return true;
}

// The last dotted segment of a type name: "Game.Save.SaveDatas" -> "SaveDatas".
std::string_view ShortName(std::string_view full) {
  // The plus sign separates nested types, so "Game+SaveDatas" also gives "SaveDatas". A name
  // without either separator is returned whole.
  const std::size_t cut = full.find_last_of(".+");
  return cut == std::string_view::npos ? full : full.substr(cut + 1);
}

std::string Where(const Object& o) {
  return "object " + std::to_string(o.id) + " at offset " + std::to_string(o.offset);
}

// Follows one list member from the root to its list object and on to the Int32 array behind
// _items, then copies the first _size values. On failure err says which step did not fit; out may
// already have been emptied.
bool ReadList(const Graph& g, const Object& root, const char* name, std::vector<std::int32_t>& out,
              std::string& err) {
  const Value* v = g.Member(root, name);
  if (!v) {
    err = std::string("SaveDatas has no member ") + name + " (" + Where(root) + ")";
    return false;
  }
  out.clear();
  if (v->IsNull()) return true;  // a null list holds nothing
  const Object* list = v->IsReference() ? g.Find(v->ref) : nullptr;
  if (!list || list->kind != Object::Kind::Class) {
    err =
        std::string("member ") + name + " of SaveDatas is not a list object (" + Where(root) + ")";
    return false;
  }
  const std::string prefix = std::string("list ") + name + " (" + Where(*list) + "): ";
  const Value* items = g.Member(*list, "_items");
  const Value* sizeV = g.Member(*list, "_size");
  if (!items || !sizeV) {
    err = prefix + "missing _items or _size";
    return false;
  }
  std::int32_t size = 0;
  if (!sizeV->AsInt32(size)) {
    err = prefix + "_size is not an integer";
    return false;
  }
  if (size < 0) {
    err = prefix + "negative _size " + std::to_string(size);
    return false;
  }
  // A missing array is accepted only for a list that claims no entries.
  if (items->IsNull()) {
    if (size == 0) return true;
    err = prefix + "_items is null but _size is " + std::to_string(size);
    return false;
  }
  const Object* arr = items->IsReference() ? g.Find(items->ref) : nullptr;
  // Only a one-dimensional Int32 array passes. This also ensures one stored element per slot, with
  // no null runs, which the copy below depends on.
  const bool intArray = arr && arr->kind == Object::Kind::Array &&
                        arr->elementType == BinaryType::Primitive &&
                        arr->elementPrimitive == PrimitiveType::Int32 && arr->lengths.size() == 1 &&
                        arr->shape != ArrayShape::Jagged && arr->shape != ArrayShape::JaggedOffset;
  if (!intArray) {
    err = prefix + "_items is not an Int32 array";
    return false;
  }
  // The array may be longer than the list, as a growing list keeps spare room: _size 3 with 4
  // array entries yields the first 3.
  if (size > arr->elementCount) {
    err = prefix + "_size " + std::to_string(size) + " exceeds the array length " +
          std::to_string(arr->elementCount);
    return false;
  }
  out.resize(static_cast<std::size_t>(size));
  for (std::size_t k = 0; k < out.size(); ++k)
    out[k] = static_cast<std::int32_t>(arr->elements[k].i);
  return true;
}

}  // namespace

// Accepts any integer type whose value fits in 32 bits and leaves v unchanged otherwise. Boolean,
// Char, times, floating point and text are refused even when they would convert.
bool Value::AsInt32(std::int32_t& v) const {
  if (kind != Kind::Primitive) return false;
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  switch (type) {
    case PrimitiveType::SByte:
    case PrimitiveType::Int16:
    case PrimitiveType::Int32:
    case PrimitiveType::Int64:
      if (i < lo || i > hi) return false;
      v = static_cast<std::int32_t>(i);
      return true;
    case PrimitiveType::Byte:
    case PrimitiveType::UInt16:
    case PrimitiveType::UInt32:
    case PrimitiveType::UInt64:
      // An unsigned value can only be too large, so there is no lower check.
      if (u > static_cast<std::uint64_t>(hi)) return false;
      v = static_cast<std::int32_t>(u);
      return true;
    default:
      return false;
  }
}

// Returns null for an unknown id. The pointer leads into the graph's object list and holds only
// while that list is unchanged.
const Object* Graph::Find(std::int32_t id) const {
  const auto it = byId.find(id);
  return it == byId.end() ? nullptr : &objects[it->second];
}

const Value* Graph::Member(const Object& o, std::string_view name) const {
  // Other kinds of object have no member table, so meta must not be used for them.
  if (o.kind != Object::Kind::Class) return nullptr;
  const ClassMeta& m = metas[o.meta];
  for (std::size_t k = 0; k < m.memberNames.size(); ++k) {
    // Names and values share their index. If a name occurs twice, the first one counts.
    if (m.memberNames[k] == name) return &o.members[k];
  }
  return nullptr;
}

// Parses into a local graph, so a failure halfway leaves out as it was.
ReadResult ReadGraph(std::span<const std::uint8_t> bytes, Graph& out) {
  Graph g;
  GraphReader r(bytes, g);
  if (!r.Run()) return {false, std::move(r.Error())};
  out = std::move(g);
  return {true, {}};
}

ReadResult ReadSaveDatas(std::span<const std::uint8_t> bytes, SaveDatas& out) {
  Graph g;
  ReadResult res = ReadGraph(bytes, g);
  if (!res.ok) return res;
  const Object* root = g.Find(g.rootId);
  // Run has made sure the root exists, so the pointer needs no null check. The kind is tested
  // first because only a class has a name. Namespaces are ignored.
  if (root->kind != Object::Kind::Class || ShortName(g.MetaOf(*root).name) != kSaveClassName) {
    return {false, "root " + Where(*root) + " is not a SaveDatas class"};
  }
  // Collected in a local record, so out never holds half a save when a later list turns out bad.
  SaveDatas s;
  const Value* money = g.Member(*root, "Money");
  if (!money) return {false, "SaveDatas has no member Money (" + Where(*root) + ")"};
  if (!money->AsInt32(s.Money)) {
    return {false, "Money is not an Int32 value (" + Where(*root) + ")"};
  }
  std::string err;
  if (!ReadList(g, *root, "shopID", s.shopID, err) ||
      !ReadList(g, *root, "shopPrice", s.shopPrice, err) ||
      !ReadList(g, *root, "tableID", s.tableID, err) ||
      !ReadList(g, *root, "tablePrice", s.tablePrice, err)) {
    return {false, std::move(err)};
  }
  out = std::move(s);
  return {true, {}};
}

void WriteSaveDatas(const SaveDatas& s, std::vector<std::uint8_t>& buf) {
  // Appends after whatever buf already holds, so the reservation adds to the present size.
  buf.reserve(buf.size() + StreamSize(s));
  Out o(buf);
  // Serialisation header: root object 1, header id -1, format 1.0.
  o.U8(0);
  o.I32(kRootId);
  o.I32(-1);
  o.I32(1);
  o.I32(0);
  o.U8(12);  // BinaryLibrary
  o.I32(kLibraryId);
  o.Lps(kGameLibraryName);
  // SaveDatas: Money (Int32) and four List<int> members.
  o.U8(5);  // ClassWithMembersAndTypes
  o.I32(kRootId);
  o.Lps(kSaveClassName);
  o.I32(5);
  for (const char* m : kSaveMembers) o.Lps(m);
  // Type codes for all five members come first, then their details in the same order: one
  // primitive code and four class names.
  o.U8(static_cast<std::uint8_t>(BinaryType::Primitive));
  for (int i = 0; i < 4; ++i) o.U8(static_cast<std::uint8_t>(BinaryType::SystemClass));
  o.U8(static_cast<std::uint8_t>(PrimitiveType::Int32));
  for (int i = 0; i < 4; ++i) o.Lps(kIntListTypeName);
  o.I32(kLibraryId);
  o.I32(s.Money);
  for (int i = 0; i < 4; ++i) {
    o.U8(9);  // MemberReference
    // Refers to a list that is written further down; readers must accept such forward references.
    o.I32(kFirstListId + i);
  }
  // The lists: full metadata once, then reused by id.
  for (int i = 0; i < 4; ++i) {
    const auto size = static_cast<std::int32_t>(ListOf(s, i).size());
    if (i == 0) {
      o.U8(4);  // SystemClassWithMembersAndTypes
      o.I32(kFirstListId);
      o.Lps(kIntListTypeName);
      o.I32(3);
      for (const char* m : kListMembers) o.Lps(m);
      // Codes for _items, _size and _version, followed by one Int32 detail for each of the three.
      o.U8(static_cast<std::uint8_t>(BinaryType::PrimitiveArray));
      o.U8(static_cast<std::uint8_t>(BinaryType::Primitive));
      o.U8(static_cast<std::uint8_t>(BinaryType::Primitive));
      for (int k = 0; k < 3; ++k) o.U8(static_cast<std::uint8_t>(PrimitiveType::Int32));
    } else {
      o.U8(1);  // ClassWithId
      o.I32(kFirstListId + i);
      // Names the first list as the source of the member table, so that list has to be written
      // before the others.
      o.I32(kFirstListId);
    }
    o.U8(9);
    o.I32(kFirstItemsId + i);
    o.I32(size);
    o.I32(size);  // _version: as many changes as a list filled by Add
  }
  // The arrays follow in list order. An empty list still gets an array of length 0, because its
  // _items reference needs a target.
  for (int i = 0; i < 4; ++i) {
    const auto& list = ListOf(s, i);
    o.U8(15);  // ArraySinglePrimitive
    o.I32(kFirstItemsId + i);
    o.I32(static_cast<std::int32_t>(list.size()));
    o.U8(static_cast<std::uint8_t>(PrimitiveType::Int32));
    for (std::int32_t x : list) o.I32(x);
  }
  o.U8(11);  // MessageEnd
}

// Convenience form that returns a fresh buffer holding just this record.
std::vector<std::uint8_t> WriteSaveDatas(const SaveDatas& s) {
  std::vector<std::uint8_t> buf;
  WriteSaveDatas(s, buf);
  return buf;
}

}  // namespace fp::nrbf
