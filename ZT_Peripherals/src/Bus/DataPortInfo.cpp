//
// DataPortInfo.cpp
//

#include "ZT_Peripherals/Bus/DataPortInfo.h"

#include "Bus/DataDevInit.h"

#include "ZT_Utility/Data/TulDbSession.h"
#include "ZT_Utility/Message2.h"

#include <Poco/Exception.h>

#include <Poco/Data/Statement.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <iostream>

namespace ZT {
namespace Peripherals {
namespace Bus {

namespace
{
	// Loads one port's configuration from the database and works out which bits of its buffer the
	// port occupies. getFromDB reads the record, adding the parent's bit offset through a
	// recursive loadRecord, and then collects the steps to run before reads and writes. setBitMask
	// works from the loaded offset, count and buffer size, so it has to follow the load; it leaves
	// mask null when the field fills whole octets. rangeOf depends on that outcome: its limits
	// come from bit_count when there is a mask and from the octet width otherwise.
	const int ERROR_MASK_OUTSIDE_BUFFER = 503;
	const int ERROR_BIT_FIELD = 504;

	// A chain of parents this deep is a loop in the configuration.
	const int MAX_PARENT_DEPTH = 32;

	// The optional properties are scalar subselects, so a port that lacks one still gives its row;
	// joining dv_x_property_value instead would drop that port.
	const std::string SQL_PORT =
		"SELECT b.name,b.id_dv_port_parent,a.property_id,"
		"(SELECT value FROM dv_x_property_value WHERE id_dv_x_property=51 AND id_dv_device=c.id_dv_device) as 'address',"
		"(SELECT value FROM dv_x_property_value WHERE id_dv_x_property=101 AND id_dv_port=b.id_dv_port) as 'id_remote',"
		"a.buffer_size,"
		"(SELECT value FROM dv_x_property_value WHERE id_dv_x_property=103 AND id_dv_port=b.id_dv_port) as 'bit_offset',"
		"(SELECT value FROM dv_x_property_value WHERE id_dv_x_property=104 AND id_dv_port=b.id_dv_port) as 'bit_count',"
		"(SELECT value FROM dv_x_property_value WHERE id_dv_x_property=105 AND id_dv_port=b.id_dv_port) as 'id_datatype',"
		"a.msb_first,a.swap_bytes_in_word,"
		"(SELECT value FROM dv_x_property_value WHERE id_dv_x_property=107 AND id_dv_port=b.id_dv_port) as 'scale_offset',"
		"(SELECT value FROM dv_x_property_value WHERE id_dv_x_property=108 AND id_dv_port=b.id_dv_port) as 'scale_scale',"
		"a.timeout_read,a.timeout_write,a.max_poll_rate,"
		"ifnull((SELECT id_dv_port_from FROM dv_port_link WHERE id_dv_port_from=b.id_dv_port LIMIT 1), -1) "
		"FROM dv_property a,dv_port b,dv_device c "
		"WHERE b.id_dv_property = a.id_dv_property AND c.id_dv_device = b.id_dv_device AND b.id_dv_port=?";
}

using namespace Poco::Data::Keywords;

DataPortInfo::DataPortInfo():
	id_dv_port(0),
	property_id(0),
	id_dv_port_parent(0),
	id_remote(0),
	address(0),
	buffer_size(0),
	msb_first(false),
	swap_bytes_in_word(false),
	bit_offset(0),
	bit_count(0),
	mask(nullptr),
	scale_offset(0.0f),
	scale_scale(0.0f),
	id_datatype(0),
	timeout_read(0),
	timeout_write(0),
	max_poll_rate(0),
	is_link_source(false),
	initBeforeRead(nullptr),
	initBeforeWrite(nullptr)
{
}

// A step wanted before both reads and writes is held as a separate copy in each list, so deleting
// both lists frees nothing twice.
DataPortInfo::~DataPortInfo()
{
	delete mask;
	deleteInitVector(initBeforeRead);
	deleteInitVector(initBeforeWrite);
}

int DataPortInfo::getFromDB(unsigned int portId)
{
	if (loadRecord(portId, 0) <= 0)
		return 0;
	loadSteps();
	return 1;
}

// Returns 0 when the port has no row. Parents are loaded through this method and not through
// getFromDB, because only their offset and count are needed, not their steps. depth counts the
// levels climbed so far.
int DataPortInfo::loadRecord(unsigned int portId, int depth)
{
	poco_check_ptr(ZT::Utility::Data::pDB);
	ZT::Utility::Data::TulDbSession& session = *ZT::Utility::Data::pDB;

	std::string addressText;
	int linkSource = -1;
	int boundPort = static_cast<int>(portId);
	Poco::Data::Statement select(session);
	select << SQL_PORT, into(name), into(id_dv_port_parent), into(property_id), into(addressText), into(id_remote),
		into(buffer_size), into(bit_offset), into(bit_count), into(id_datatype), into(msb_first), into(swap_bytes_in_word),
		into(scale_offset), into(scale_scale), into(timeout_read), into(timeout_write), into(max_poll_rate), into(linkSource),
		use(boundPort), range(0, 1);
	if (select.execute() == 0)
		return 0;

	address = parseAddress(addressText);
	is_link_source = linkSource >= 0;
	id_dv_port = portId;
	if (bit_offset < 0)
		bit_offset = 0;
	if (buffer_size < 0)
		buffer_size = 0;

	// A port that names itself as parent is the top of its chain.
	if (id_dv_port_parent != id_dv_port)
	{
		// The parent's record already holds the offsets of its own ancestors, so only its offset
		// is added here; walking further up would count them again.
		if (depth >= MAX_PARENT_DEPTH)
		{
			throw Poco::InvalidArgumentException(
				ZT::Utility::Message2(0xFFFFFFFFu, id_dv_port, bit_offset, bit_count, buffer_size <= 2).exMsg(), ERROR_BIT_FIELD);
		}
		DataPortInfo parent;
		if (parent.loadRecord(id_dv_port_parent, depth + 1) > 0)
		{
			// With a parent at bit 8 and an own offset of 4, the field starts at bit 12. A parent
			// without a row leaves the port's own values as they are.
			bit_offset += parent.bit_offset;
			if (bit_count <= 0)
				bit_count = parent.bit_count;
		}
	}
	if (bit_count <= 0)
		bit_count = buffer_size * 8;
	// The sum is taken in long long so that large configured values cannot overflow int and slip
	// past the check. Offset 12 with 4 bits just fits a buffer of 2 octets; 5 bits would throw.
	if (static_cast<long long>(bit_count) + bit_offset > static_cast<long long>(buffer_size) * 8)
	{
		throw Poco::InvalidArgumentException(
			ZT::Utility::Message2(0xFFFFFFFFu, id_dv_port, bit_offset, bit_count, buffer_size <= 2).exMsg(), ERROR_BIT_FIELD);
	}
	return 1;
}

void DataPortInfo::loadSteps()
{
	Poco::Data::Statement statement(*ZT::Utility::Data::pDB);
	std::unique_ptr<DataDevInit> pStep(setQueryForDevInit(statement));
	if (!pStep)
		return;
	while (!statement.done())
	{
		if (statement.execute() == 0)
			continue;
		// The two flags are tested independently, so one step can go into both lists. It is copied
		// because the next execute reuses the same step object.
		if (pStep->before_rw & DataDevInit::BEFORE_READ)
			appendStep(initBeforeRead, *pStep);
		if (pStep->before_rw & DataDevInit::BEFORE_WRITE)
			appendStep(initBeforeWrite, *pStep);
	}
}

void DataPortInfo::appendStep(std::vector<DataDevInit*>*& pSteps, const DataDevInit& step)
{
	std::unique_ptr<DataDevInit> pCopy(step.newCopy());
	pCopy->afterRetrieve();
	if (!pSteps)
		pSteps = new std::vector<DataDevInit*>;
	pSteps->push_back(pCopy.get());
	// Ownership is given up only after push_back has succeeded; if that throws, pCopy still
	// deletes the step.
	pCopy.release();
}

DataDevInit* DataPortInfo::setQueryForDevInit(Poco::Data::Statement& statement)
{
	DataDevInit* pStep = new DataDevInit;
	pStep->setQuery(statement, id_dv_port, true);
	return pStep;
}

void DataPortInfo::setBitMask()
{
	// The old mask is dropped first, so a field that needs none, or a throw below, leaves mask
	// null and not dangling.
	delete mask;
	mask = nullptr;
	std::unique_ptr<ZT::Utility::OctetBuffer> pMask(new ZT::Utility::OctetBuffer(static_cast<unsigned int>(std::max(byteSpan(), 1))));
	if (setBitMask(*pMask, bit_offset, bit_count, static_cast<unsigned int>(buffer_size)))
		mask = pMask.release();
}

void DataPortInfo::deleteInitVector(std::vector<DataDevInit*>* pSteps)
{
	if (!pSteps)
		return;
	for (DataDevInit* pStep: *pSteps)
		delete pStep;
	delete pSteps;
}

// Text of exactly 16 characters is read as hexadecimal, even if it holds decimal digits only.
// Other text is decimal with commas skipped, so "1,234" gives 1234. Empty text, a foreign
// character or a value beyond 64 bits gives 0.
std::uint64_t DataPortInfo::parseAddress(const std::string& text)
{
	std::uint64_t value = 0;
	if (text.size() == 16)
	{
		for (char c: text)
		{
			if (!std::isxdigit(static_cast<unsigned char>(c)))
				return 0;
		}
		return std::strtoull(text.c_str(), nullptr, 16);
	}
	bool digits = false;
	for (char c: text)
	{
		if (c == ',')
			continue;
		if (c < '0' || c > '9')
			return 0;
		digits = true;
		const std::uint64_t digit = static_cast<std::uint64_t>(c - '0');
		// Tests before multiplying, since unsigned overflow would wrap silently to a wrong
		// address.
		if (value > (UINT64_MAX - digit) / 10)
			return 0;
		value = value * 10 + digit;
	}
	return digits ? value : 0;
}

// Counts the octets touched, not bit_count / 8: 4 bits from offset 6 cover bits 6 to 9 and so span
// 2 octets.
int DataPortInfo::byteSpan() const
{
	return ((bit_offset + bit_count - 1) >> 3) - (bit_offset >> 3) + 1;
}

int DataPortInfo::firstByte() const
{
	return bit_offset >> 3;
}

ValueReliability DataPortInfo::rangeOf(const DataPortValue& value) const
{
	const auto number = [](int type)
	{
		return type == DataPortValue::VT_BOOLEAN || type == DataPortValue::VT_UNSIGNED || type == DataPortValue::VT_SIGNED
			|| type == DataPortValue::VT_REAL || type == DataPortValue::VT_DOUBLE || type == DataPortValue::VT_ENUMERATED;
	};
	if (!number(value.getValueType()) || !number(id_datatype))
		return VR_NO_FAULT_DETECTED;
	// Undoes the scaling to get the number that would be stored: with offset 10 and scale 0.5,
	// 137.5 becomes 255, which fits one unsigned octet, while 138 becomes 256 and is over range. A
	// scale of 0 means none and must not reach the division.
	double raw = value.getDouble(true);
	if (scale_offset != 0.0f)
		raw -= scale_offset;
	if (scale_scale != 0.0f && scale_scale != 1.0f)
		raw /= scale_scale;
	if (std::isnan(raw))
		return VR_OVER_RANGE;
	// Rounds halves away from zero before comparing, so a raw 255.4 still counts as 255.
	raw = std::trunc(raw + (raw < 0 ? -0.5 : 0.5));

	double low = 0;
	double high = 0;
	if (mask)
	{
		// A masked field is treated as unsigned whatever its data type: 10 bits allow 0 to 1023.
		high = std::ldexp(1.0, bit_count) - 1;
	}
	else
	{
		const int octets = byteSpan();
		if (octets < 1 || octets > 4)
			return VR_NO_FAULT_DETECTED;
		const int bits = 8 * octets;
		const bool isSigned = id_datatype == DataPortValue::VT_SIGNED || id_datatype == DataPortValue::VT_REAL
			|| id_datatype == DataPortValue::VT_DOUBLE;
		low = isSigned ? -std::ldexp(1.0, bits - 1) : 0.0;
		high = isSigned ? std::ldexp(1.0, bits - 1) - 1 : std::ldexp(1.0, bits) - 1;
	}
	if (raw > high)
		return VR_OVER_RANGE;
	if (raw < low)
		return VR_UNDER_RANGE;
	return VR_NO_FAULT_DETECTED;
}

bool DataPortInfo::setBitMask(ZT::Utility::OctetBuffer& mask, int bitOffset, int bitCount, unsigned int bufferSize)
{
	if (bitCount == 18)
		std::cout << "ADC 18bit bitmask set" << std::endl;
	else if (bitCount < 1)
		return false;
	// A field that starts and ends on octet boundaries needs no mask; false tells the caller so.
	if (bitOffset % 8 == 0 && (bitOffset + bitCount) % 8 == 0)
		return false;

	const int first = bitOffset >> 3;
	const int n = ((bitOffset + bitCount - 1) >> 3) - first;
	const int last = first + n;
	if (first < 0 || static_cast<long long>(bufferSize) <= first || static_cast<long long>(bufferSize) <= last)
	{
		throw Poco::RangeException(ZT::Utility::Message2(0xFFFFFFFFu, first, last, bufferSize).exMsg(), ERROR_MASK_OUTSIDE_BUFFER);
	}

	mask.resize(static_cast<std::size_t>(n) + 1, false);
	std::fill(mask.begin(), mask.end(), 0);
	int remaining = bitCount;
	const int firstBits = 8 - bitOffset % 8;
	// For offset 3 and 7 bits, the first octet has 5 low bits left and all are taken, giving 0x1F,
	// with 2 bits remaining. For offset 2 and 3 bits, only 3 of 6 are taken, giving 0x38.
	const int taken = std::min(remaining, firstBits);
	// The highest `taken` of the first octet's `firstBits` low bits.
	mask[0] = static_cast<unsigned char>(((1u << taken) - 1) << (firstBits - taken));
	remaining -= taken;
	for (int i = 1; i < n; ++i)
	{
		mask[static_cast<std::size_t>(i)] = 0xFF;
		remaining -= 8;
	}
	// The rest sits at the high end of the last octet: 2 remaining bits give 0xFF00 >> 2 = 0x3FC0,
	// cut to 0xC0.
	if (remaining > 0 && n > 0)
		mask[static_cast<std::size_t>(n)] = static_cast<unsigned char>(0xFF00u >> remaining);
	return true;
}

} } } // namespace ZT::Peripherals::Bus
