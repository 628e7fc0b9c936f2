//
// AppRP_OneShot.h
//
// Reads the one property its parameters name (device, object type, instance, property, index) and prints it.
//

#ifndef ZT_BACnetApps_AppRP_OneShot_INCLUDED
#define ZT_BACnetApps_AppRP_OneShot_INCLUDED

#include "ZT_BACnetApps/AppBase.h"

namespace ZT {
namespace BACnet {
namespace App {

class AppRP_OneShot: public AppBase
	/// Reads the one property its parameters name (device, object type, instance, property, index) and prints it.
{
public:
	explicit AppRP_OneShot(int idAppInstance);

	const std::string& appName() const override;

	bool descRun() override;
		/// Does its one piece of work and ends without asking to be started again.

	void printResult(const ZT::BACnet::Client::DataPropertyKey& key, const ZT::BACnet::ValueContainer* value,
		const ZT::BACnet::DataError* error) const;
		/// The value read (standard output) or the error (standard error); exactly one is given.
};

} } } // namespace ZT::BACnet::App

#endif // ZT_BACnetApps_AppRP_OneShot_INCLUDED
