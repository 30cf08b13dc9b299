#pragma once

// How users reach the maker's support desk; named in the messages that ask them to report a fault.
namespace SupportContact {
inline constexpr const char* Email = "support@norvex.example";
inline constexpr const char* Phone = "1-800-555-0142";
}  // namespace SupportContact
