// What a packager or a tool finds in the library's file.

#include <gmock/gmock.h>

#include <cxxabi.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>

namespace test {
namespace {

// Holds a whole ELF file in memory and copies its tables out on request. ElfW picks the structures
// for the word size this test is built for, so the file must have the same one.
class ElfFile {
public:
  // The order matters: the file header locates the section headers, and those locate the section
  // names. A path that cannot be read leaves bytes_ empty, the header table then has no entries,
  // and at(0) throws std::out_of_range.
  explicit ElfFile(char const* path) {
    std::ostringstream bytes;
    bytes << std::ifstream(path, std::ios::binary).rdbuf();
    bytes_ = bytes.str();
    auto const file = table<ElfW(Ehdr)>(bytes_.substr(0, sizeof(ElfW(Ehdr)))).at(0);
    sections_ = table<ElfW(Shdr)>(bytes_.substr(file.e_shoff, file.e_shnum * file.e_shentsize));
    names_ = contents(sections_.at(file.e_shstrndx));
  }

  // Throws when no section has the name, so callers can pass the result straight to contents().
  ElfW(Shdr) section(std::string const& name) const {
    for (auto const& header : sections_) {
      // sh_name is an offset into names_. at() checks it, and the comparison stops at the NUL that
      // ends the entry.
      if (name == &names_.at(header.sh_name)) return header;
    }
    throw std::runtime_error("no section " + name);
  }

  std::string contents(ElfW(Shdr) const& header) const {
    return bytes_.substr(header.sh_offset, header.sh_size);
  }

  std::string soname() const {
    for (auto const& entry : table<ElfW(Dyn)>(contents(section(".dynamic")))) {
      // The pointer leads into a temporary string, which lives until the return value has been
      // built from it.
      if (entry.d_tag == DT_SONAME) return &contents(section(".dynstr")).at(entry.d_un.d_val);
    }
    return {};
  }

  /// Demangled.
  std::vector<std::string> exports() const {
    // Needs a variable of its own, since name points into it throughout the loop.
    auto const strings = contents(section(".dynstr"));
    std::vector<std::string> names;
    for (auto const& symbol : table<ElfW(Sym)>(contents(section(".dynsym")))) {
      // Undefined symbols are what the library imports from elsewhere.
      if (symbol.st_shndx == SHN_UNDEF) continue;
      char const* name = &strings.at(symbol.st_name);
      // __cxa_demangle allocates with malloc, hence std::free. It yields null for a name that is
      // not mangled, such as a C function's, and the raw name is then listed.
      std::unique_ptr<char, void (*)(void*)> const readable(
          abi::__cxa_demangle(name, nullptr, nullptr, nullptr), std::free);
      names.emplace_back(readable ? readable.get() : name);
    }
    return names;
  }

private:
  // Copies rather than casts, since the bytes of a string need not be aligned for Entry. A
  // trailing part of an entry is dropped: 130 bytes give two entries of 64.
  template <class Entry>
  static std::vector<Entry> table(std::string const& bytes) {
    std::vector<Entry> entries(bytes.size() / sizeof(Entry));
    std::memcpy(entries.data(), bytes.data(), entries.size() * sizeof(Entry));
    return entries;
  }

  std::string bytes_;
  std::string names_;
  std::vector<ElfW(Shdr)> sections_;
};

struct Listed {
  std::size_t offset;
  std::string_view name;
};
// A name that takes 32 bytes or more with its prefix and NUL starts at a multiple of 32, and a
// shorter one follows the previous NUL directly. TempSensor takes 24 + 10 + 1 = 35 bytes, so Fan
// is at 512 + 35 = 547.
constexpr Listed types[] = {
    {0, "FixedDir"},
    {64, "PowerSupplyFixed"},
    {128, "SlotDir"},
    {160, "Slot"},
    {192, "PowerSupplyFru"},
    {256, "OutputVoltageSensor"},
    {320, "InputVoltageSensor"},
    {384, "OutputCurrentSensor"},
    {448, "InputCurrentSensor"},
    {512, "TempSensor"},
    {547, "Fan"},
    {575, "FanId"},
};

std::string fullName(std::string_view name) {
  return std::string("Inventory::PowerSupply::").append(name);
}

TEST(LibraryFile, ListsItsTypesInASectionThatSurvivesGarbageCollection) {
  // FanId, the last name, starts at 575 and takes 24 + 5 + 1 = 30 bytes, which makes 605. The zero
  // fill supplies the NULs and the padding between names.
  std::string expected(605, '\0');
  for (auto const& [offset, name] : types) std::ranges::copy(fullName(name), &expected[offset]);

  for (auto const* path : {WATTBAY_FILE, COLLECTED_FILE}) {
    SCOPED_TRACE(path);
    ElfFile const file(path);
    auto const section = file.section(".zor.type");
    EXPECT_EQ(file.contents(section), expected);
    EXPECT_EQ(section.sh_addralign, 32u);
    EXPECT_TRUE(section.sh_flags & SHF_ALLOC);
    EXPECT_TRUE(section.sh_flags & SHF_WRITE);
  }
}

TEST(LibraryFile, EachHasAVersionedSoname) {
  EXPECT_EQ(ElfFile(WATTBAY_FILE).soname(), "libWattbay.so.0");
  EXPECT_EQ(ElfFile(INVENTORY_FILE).soname(), "libInventory.so.0");
  EXPECT_EQ(ElfFile(ZOR_FILE).soname(), "libZor.so.0");
}

TEST(LibraryFile, ExportsTheModelAndTheWayToEachTypeObject) {
  auto const exports = ElfFile(WATTBAY_FILE).exports();
  std::vector<std::string> wanted = {
      fullName("slotDirFactory(Zor::Name)"),
      fullName("fixedDirFactory(Zor::Name)"),
      fullName("valueToStrep(Inventory::PowerSupply::FanId const&)"),
      fullName("operator<<(std::ostream&, Inventory::PowerSupply::FanId const&)"),
      fullName("Fan::managedIs(bool)"),
  };
  for (auto const* value : {"FanId", "SlotDir::SupportedPowerSuppliesMetadata const&",
                            "SlotDir::OutOfDatePowerSuppliesMetadata const&"}) {
    wanted.push_back(fullName("operator<<(Zor::Ptr<Zor::NboAttrLog::Out> const&, ") +
                     fullName(value) + ")");
  }
  for (auto const& type : types) {
    auto const name = fullName(type.name);
    wanted.push_back(name + "::_fwkType()");
    // FanId is asked only for its _fwkType(), not for the typeinfo of itself and three nested
    // classes.
    if (type.name == "FanId") continue;
    for (auto const* nested : {"", "::NotifieeConst", "::Notifiee", "::ZorNboAttrLogSa"}) {
      wanted.push_back("typeinfo for " + name + nested);
    }
  }
  // A count of one fails both for a missing name and for one listed twice.
  for (auto const& name : wanted) EXPECT_EQ(std::ranges::count(exports, name), 1) << name;
}

// The patterns match anywhere in a demangled name, so typeinfo and vtables of these classes count
// too. The _fwkType() functions wanted above do not contain "::_Type" and pass.
TEST(LibraryFile, ExportsNoTypeObjectAndNoGenericInterface) {
  for (auto const& name : ElfFile(WATTBAY_FILE).exports()) {
    EXPECT_THAT(name, testing::Not(testing::ContainsRegex(
                          "::_Type|GenericIf_|GenericIfOf|GenericIfCore|ValueIf<|EntityType<|"
                          "ReflectedType<|ValueType<|zorInitWattbay|typeNames")));
  }
}

} // namespace
} // namespace test
