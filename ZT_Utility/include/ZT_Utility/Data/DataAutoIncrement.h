//
// DataAutoIncrement.h
//
// The temporary and the assigned key of an inserted row.
//

#ifndef ZT_Utility_Data_DataAutoIncrement_INCLUDED
#define ZT_Utility_Data_DataAutoIncrement_INCLUDED

namespace ZT {
namespace Utility {
namespace Data {

/// The keys of one inserted row: the temporary key it carried before the INSERT and the key the
/// database assigned, so that rows referring to the temporary key can be given the real one.
struct DataAutoIncrement
{
	DataAutoIncrement() = default;
	DataAutoIncrement(int temporary, int assigned) : temporaryKey(temporary), assignedKey(assigned) {}

	int temporaryKey = -1;
	int assignedKey = -1;
};

} // namespace Data
} // namespace Utility
} // namespace ZT

#endif // ZT_Utility_Data_DataAutoIncrement_INCLUDED
