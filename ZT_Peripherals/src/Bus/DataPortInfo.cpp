//
// DataPortInfo.cpp
//

#include "ZT_Peripherals/Bus/DataPortInfo.h"

#include "ZT_Peripherals/Bus/DataDevInit.h"

#include "ZT_Utility/Message2.h"

#include <Poco/Exception.h>

#include <algorithm>
#include <iostream>

namespace ZT {
namespace Peripherals {
namespace Bus {

namespace
{
	const int ERROR_MASK_OUTSIDE_BUFFER = 503;
}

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

DataPortInfo::~DataPortInfo()
{
	delete mask;
	deleteInitVector(initBeforeRead);
	deleteInitVector(initBeforeWrite);
}

int DataPortInfo::getFromDB(unsigned int)
{
	return 0;
}

DataDevInit* DataPortInfo::setQueryForDevInit(Poco::Data::Statement& statement)
{
	DataDevInit* pStep = new DataDevInit;
	pStep->setQuery(statement, id_dv_port, true);
	return pStep;
}

void DataPortInfo::setBitMask()
{
	delete mask;
	mask = nullptr;
}

void DataPortInfo::deleteInitVector(std::vector<DataDevInit*>* pSteps)
{
	if (!pSteps)
		return;
	for (DataDevInit* pStep: *pSteps)
		delete pStep;
	delete pSteps;
}

std::uint64_t DataPortInfo::parseAddress(const std::string&)
{
	return 0;
}

int DataPortInfo::byteSpan() const
{
	return ((bit_offset + bit_count - 1) >> 3) - (bit_offset >> 3) + 1;
}

int DataPortInfo::firstByte() const
{
	return bit_offset >> 3;
}

bool DataPortInfo::setBitMask(ZT::Utility::OctetBuffer& mask, int bitOffset, int bitCount, unsigned int bufferSize)
{
	if (bitCount == 18)
		std::cout << "ADC 18bit bitmask set" << std::endl;
	else if (bitCount < 1)
		return false;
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
	const int taken = std::min(remaining, firstBits);
	// The highest `taken` of the first octet's `firstBits` low bits.
	mask[0] = static_cast<unsigned char>(((1u << taken) - 1) << (firstBits - taken));
	remaining -= taken;
	for (int i = 1; i < n; ++i)
	{
		mask[static_cast<std::size_t>(i)] = 0xFF;
		remaining -= 8;
	}
	if (remaining > 0 && n > 0)
		mask[static_cast<std::size_t>(n)] = static_cast<unsigned char>(0xFF00u >> remaining);
	return true;
}

} } } // namespace ZT::Peripherals::Bus
