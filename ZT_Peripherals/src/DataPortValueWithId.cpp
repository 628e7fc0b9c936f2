//
// DataPortValueWithId.cpp
//

#include "ZT_Peripherals/DataPortValueWithId.h"

namespace ZT {
namespace Peripherals {

// Pairs a DataPortValue with the id of a port; the id is 0 unless given, and the value part can be
// copied from an existing one.
DataPortValueWithId::DataPortValueWithId():
	idPort(0)
{
}

DataPortValueWithId::DataPortValueWithId(unsigned int idPort):
	idPort(idPort)
{
}

DataPortValueWithId::DataPortValueWithId(unsigned int idPort, const DataPortValue& value):
	DataPortValue(value),
	idPort(idPort)
{
}

DataPortValueWithId::~DataPortValueWithId()
{
}

} } // namespace ZT::Peripherals
