//
// DataPortInfo.h
//
// The configuration of a port as the bus managers use it.
//

#ifndef ZT_Peripherals_Bus_DataPortInfo_INCLUDED
#define ZT_Peripherals_Bus_DataPortInfo_INCLUDED

#include "ZT_Peripherals/DataPortValue.h"
#include "ZT_Peripherals/ValueReliability.h"
#include "ZT_Utility/OctetBuffer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Poco {
namespace Data {
class Statement;
} }

namespace ZT {
namespace Peripherals {
namespace Bus {

class DataDevInit;

class DataPortInfo
	/// What a bus manager knows of a port: where its bits lie in its register, how its bytes are
	/// ordered and scaled, its value type and the initialisation steps to run before a read or a
	/// write of it. Loaded from the configuration database by getFromDB(); bus kinds derive their
	/// own records and read their extra columns after the base's.
	///
	/// Bit offsets count from the most significant bit of the register's first octet: offset 0
	/// is 0x80 of octet 0, offset 7 is 0x01 of octet 0, offset 8 is 0x80 of octet 1.
{
public:
	DataPortInfo();

	virtual ~DataPortInfo();
		/// Destroys the mask and both step lists with their steps.

	virtual int getFromDB(unsigned int portId);
		/// Loads the port from the main database session. 1 when loaded, 0 when there is no
		/// such port. Throws Poco::InvalidArgumentException with code 504 when the bit field
		/// does not fit into the register. Database exceptions pass to the caller.

	virtual DataDevInit* setQueryForDevInit(Poco::Data::Statement& statement);
		/// A new step bound to statement with the query of this port's own steps (before a
		/// read or a write). The caller owns it.

	void setBitMask();
		/// Rebuilds mask from bit_offset, bit_count and buffer_size: null when the port covers
		/// whole octets.

	static bool setBitMask(ZT::Utility::OctetBuffer& mask, int bitOffset, int bitCount, unsigned int bufferSize);
		/// Builds the mask of a bit field over the octets it touches, offset / 8 to
		/// (offset + count - 1) / 8: the field's bits set, inner octets 0xFF. Returns false and
		/// leaves the mask as it was when the field needs no mask: a count below 1, or a field of
		/// whole octets. A field whose first or last octet lies beyond the buffer size throws
		/// Poco::RangeException with code 503 and the first octet, the last octet and the buffer
		/// size. A count of 18 is reported as "ADC 18bit bitmask set".

	static void deleteInitVector(std::vector<DataDevInit*>* pSteps);
		/// Destroys every step of the list and the list; null is ignored.

	static std::uint64_t parseAddress(const std::string& text);
		/// A device address text: 16 characters are hexadecimal, anything else decimal with ","
		/// as thousands separator; empty or not a number gives 0.

	int byteSpan() const;
		/// The number of register octets the port's bits occupy.

	int firstByte() const;
		/// The register octet holding the port's first bit.

	ValueReliability rangeOf(const DataPortValue& value) const;
		/// Whether a number written to the port fits its register as the port's reads decode it,
		/// once unscaled by its offset and scale and rounded: VR_NO_FAULT_DETECTED when it does,
		/// VR_OVER_RANGE or VR_UNDER_RANGE when it lies above or below. A bit field holds 0 to
		/// 2^bits - 1; whole octets (up to four) hold a signed number for a signed or real port
		/// and an unsigned one otherwise. Values and ports that are no numbers, and wider
		/// registers, fit.

	unsigned int id_dv_port;
	int property_id;
	unsigned int id_dv_port_parent;
	int id_remote;
	std::uint64_t address;
	int buffer_size;
	bool msb_first;
	bool swap_bytes_in_word;
	int bit_offset;
	int bit_count;
	ZT::Utility::OctetBuffer* mask;
	float scale_offset;
	float scale_scale;
	int id_datatype;
	unsigned int timeout_read;
	unsigned int timeout_write;
	int max_poll_rate;
	bool is_link_source;
	std::vector<DataDevInit*>* initBeforeRead;
	std::vector<DataDevInit*>* initBeforeWrite;
	std::string name;

private:
	int loadRecord(unsigned int portId, int depth);
	void loadSteps();
	static void appendStep(std::vector<DataDevInit*>*& pSteps, const DataDevInit& step);

	DataPortInfo(const DataPortInfo&) = delete;
	DataPortInfo& operator=(const DataPortInfo&) = delete;
};

} } } // namespace ZT::Peripherals::Bus

#endif // ZT_Peripherals_Bus_DataPortInfo_INCLUDED
