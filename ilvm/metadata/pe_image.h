// The PE/COFF container of a CLI module (ECMA-335 II.25): headers, sections,
// address translation and the CLI header.
//
//   DataDirectory   an (RVA, size) pair
//   Section         one section header
//   CliHeader       the runtime header: metadata location, flags, entry point
//   PeImage         parse(bytes) -> headers; rva_to_offset, slice
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ilvm/metadata/byte_reader.h"
#include "ilvm/metadata/load_result.h"
#include "ilvm/metadata/token.h"

namespace ilvm {

// An address range given by relative virtual address and size.
struct DataDirectory {
  uint32_t rva = 0;   // relative virtual address, 0 when absent
  uint32_t size = 0;  // bytes
};

// One section header.
struct Section {
  std::string name;              // ".text", up to 8 characters
  uint32_t virtual_address = 0;  // RVA of the section start
  uint32_t virtual_size = 0;     // bytes in memory
  uint32_t raw_offset = 0;       // file offset of the section data
  uint32_t raw_size = 0;         // bytes of data in the file
};

// CLI header flags (II.25.3.3.1).
inline constexpr uint32_t kCliIlOnly = 0x01;
inline constexpr uint32_t kCli32BitRequired = 0x02;
inline constexpr uint32_t kCliStrongNameSigned = 0x08;
inline constexpr uint32_t kCliNativeEntryPoint = 0x10;

// The CLI header (II.25.3.3).
struct CliHeader {
  uint16_t major_runtime_version = 0;   // 2 for files of this format
  uint16_t minor_runtime_version = 0;   // 5 usually
  DataDirectory metadata;               // the metadata root
  uint32_t flags = 0;                   // kCli* bits
  Token entry_point;                    // MethodDef (or File) token, null for libraries
  DataDirectory resources;              // managed resources
  DataDirectory strong_name_signature;  // signature hash, when signed
};

// A parsed PE file. Holds a view of the caller's bytes: they must outlive it.
class PeImage {
 public:
  // Reads the DOS stub, PE signature, COFF and optional headers (PE32 or PE32+),
  // the section table and the CLI header.
  static LoadResult<PeImage> parse(Bytes file);

  // Headers.
  [[nodiscard]] bool is_pe32_plus() const { return pe32_plus_; }               // 64-bit optional header
  [[nodiscard]] uint16_t machine() const { return machine_; }                  // COFF machine, 0x14c for i386
  [[nodiscard]] uint16_t characteristics() const { return characteristics_; }  // 0x2000 = DLL
  [[nodiscard]] const std::vector<Section>& sections() const { return sections_; }
  [[nodiscard]] const CliHeader& cli_header() const { return cli_; }
  [[nodiscard]] Bytes file() const { return file_; }

  // The file offset of `rva`, or an error when no section holds it.
  [[nodiscard]] LoadResult<uint32_t> rva_to_offset(uint32_t rva) const;
  // `size` bytes at `rva`, all inside one section's file data. `what` names the
  // range in the error ("metadata root").
  [[nodiscard]] LoadResult<Bytes> slice(uint32_t rva, uint32_t size, const char* what) const;
  // Everything from `rva` to the end of its section's file data (for ranges whose
  // length is only known after reading them, such as method bodies).
  [[nodiscard]] LoadResult<Bytes> slice_to_section_end(uint32_t rva, const char* what) const;

 private:
  const Section* section_of(uint32_t rva) const;

  Bytes file_;
  bool pe32_plus_ = false;
  uint16_t machine_ = 0;
  uint16_t characteristics_ = 0;
  std::vector<Section> sections_;
  CliHeader cli_;
};

}  // namespace ilvm
