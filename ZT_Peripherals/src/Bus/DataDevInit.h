//
// DataDevInit.h
//
// One device-initialisation step of table dv_dev_init.
//

#ifndef ZT_Peripherals_Bus_DataDevInit_INCLUDED
#define ZT_Peripherals_Bus_DataDevInit_INCLUDED

#include "ZT_Utility/OctetBuffer.h"

#include <string>

namespace Poco {
namespace Data {
class Statement;
} }

namespace ZT {
namespace Peripherals {
namespace Bus {

class DataDevInit
	/// Write a value to a port, or read a port and compare it with a value, with sleeps around
	/// it. Steps with before_rw 0 run once when the bus starts; bit 0 of before_rw runs the step
	/// before every read of its owning port, bit 1 before every write.
	///
	/// Bound to a statement by setQuery(), the step receives the next row at every execution of
	/// the statement; the bus keeps copies (newCopy()) of the rows it needs later.
{
public:
	enum BeforeRw
	{
		BEFORE_READ = 1,
		BEFORE_WRITE = 2
	};

	static constexpr unsigned int RW_VERIFY = 1;
		/// rw of a step that reads its target and compares; any other value writes.

	DataDevInit();

	virtual ~DataDevInit();

	virtual DataDevInit* newCopy() const;
		/// A new step with every member copied.

	virtual void setQuery(Poco::Data::Statement& statement, const unsigned int& id, bool forPort);
		/// Writes the step query into statement: the bus-initialisation steps of dv_bus id, or
		/// (forPort) the steps owned by port id. Binds the eight result columns to the members
		/// and limits every execution to one row.

	virtual void afterRetrieve();
		/// Called after each row: fills octets from value.

	void setOctetBufferValue();
		/// octets = value parsed in type id_datatype, encoded with the type's natural size,
		/// most significant byte first.

	unsigned int id_dv_port_2_write_2;
	unsigned int before_rw;
	unsigned int rw;
	unsigned int id_datatype;
	unsigned int timout;
	unsigned int sleep_before;
	unsigned int sleep_after;
	std::string value;
	ZT::Utility::OctetBuffer octets;

protected:
	DataDevInit(const DataDevInit& other);
		/// Copies every member, octets into a buffer of its own (for newCopy()).

private:
	DataDevInit& operator=(const DataDevInit&) = delete;
};

} } } // namespace ZT::Peripherals::Bus

#endif // ZT_Peripherals_Bus_DataDevInit_INCLUDED
