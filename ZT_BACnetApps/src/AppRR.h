//
// AppRR.h
//
// Reads 50 records of the log buffer of trend log 22 of device 266771, chunk after chunk, and prints them.
//

#ifndef ZT_BACnetApps_AppRR_INCLUDED
#define ZT_BACnetApps_AppRR_INCLUDED

#include "ZT_BACnetApps/AppBase.h"

namespace ZT {
namespace BACnet {
namespace App {

class AppRR: public AppBase
	/// Reads 50 records of the log buffer of trend log 22 of device 266771, chunk after chunk, and prints them.
{
public:
	explicit AppRR(int idAppInstance);

	const std::string& appName() const override;

	bool descRun() override;
		/// Does its one piece of work and ends without asking to be started again.

	void printResult(const ZT::BACnet::Client::DataPropertyKey& key,
		const ZT::BACnet::Service::ObjectAccess::ReadRangeAck::Result& result) const;
		/// The items of one answer.
};

} } } // namespace ZT::BACnet::App

#endif // ZT_BACnetApps_AppRR_INCLUDED
