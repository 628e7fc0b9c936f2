//
// DataPortValueWithId.h
//
// A port value with the id of its port.
//

#ifndef ZT_Peripherals_DataPortValueWithId_INCLUDED
#define ZT_Peripherals_DataPortValueWithId_INCLUDED

#include "ZT_Peripherals/DataPortValue.h"

namespace ZT {
namespace Peripherals {

class DataPortValueWithId: public DataPortValue
	/// The value of the port idPort (a dv_port row); lists of these travel in port-value
	/// notifications.
{
public:
	DataPortValueWithId();
		/// A null value of type 0 for port 0.

	explicit DataPortValueWithId(unsigned int idPort);
		/// A null value of type 0 for the port.

	DataPortValueWithId(unsigned int idPort, const DataPortValue& value);
		/// A copy of the value for the port.

	~DataPortValueWithId() override;

	unsigned int idPort;
		/// The dv_port id of the port.
};

} } // namespace ZT::Peripherals

#endif // ZT_Peripherals_DataPortValueWithId_INCLUDED
