//
// KemApduMirrorActiveCmd.h
//
// The command processor of the device mirror for one board.
//
#ifndef ZT_BACnetServer_Gateway_KemApduMirrorActiveCmd_INCLUDED
#define ZT_BACnetServer_Gateway_KemApduMirrorActiveCmd_INCLUDED

#include "ZT_BACnet/DataType/ObjectIdentifier.h"
#include "ZT_BACnet/Service/ObjectAccess/CreateObject.h"
#include "ZT_Peripherals/DataApduGwCmd.h"
#include "ZT_Peripherals/DataPassthroughPort.h"
#include "ZT_Utility/OctetBuffer.h"

#include <bacnet-stack/enums.h>

#include <Poco/Clock.h>

#include <cstddef>
#include <deque>
#include <string>
#include <vector>


namespace ZT {
namespace BACnet {
namespace Server {
namespace Gateway {


class KemApduMirrorActiveCmd
	/// The gateway-table command in progress for one board behind a pass-through port, the commands
	/// waiting behind it, and what the interrogation of the remote device found so far.
{
public:
	static const int STATE_WAIT_I_AM = 0;
	static const int STATE_WAIT_OBJECT_LIST = 2;
	static const int STATE_WAIT_PROPERTY_LIST = 3;
	static const int STATE_WAIT_PROPERTY_VALUES = 4;
	static const int STATE_IDLE = 5;

	KemApduMirrorActiveCmd();

	void setCmd(const ZT::Peripherals::DataApduGwCmd& cmd);
		/// Takes the command's device, action and board, and reads what the database knows of them.

	bool dbGetGwAndDevice(int instance);
		/// The enabled gateways of the board's bus, the owner device, and the mirrored device's row
		/// when the instance is positive and the device is configured already.
	int dbGetListOfCurrentObjects(std::vector<DataType::ObjectIdentifier>& objects) const;
		/// The enabled objects of the mirrored device, ordered by type and instance.
	int dbGetPropertyValue(const DataType::ObjectIdentifier& object, BACNET_PROPERTY_ID property, std::string& value) const;
		/// The stored text of the property of the mirrored device's object; rows found (below 1: none).
	int dbMirror();
		/// Writes (or deletes) what the command found, all or nothing: rows written, or negative
		/// when it failed, and then nothing of it is kept.

	std::deque<ZT::Peripherals::DataApduGwCmd> pendingCmds;
	long long macAddress;
	int action;
	ZT::Peripherals::DataPassthroughPort passthroughPort;
	int state;
	DataType::ObjectIdentifier deviceId;
	std::size_t currentObject;
	std::vector<int> gatewayIds;
	int idBnDevice;
	std::vector<Service::ObjectAccess::CreateObject> objects;
	std::vector<BACNET_PROPERTY_ID> propertiesToRead;
		/// The properties of the current object whose values are asked from the device.
	Poco::Clock requested;
		/// When the request now outstanding was sent.

	int requestId;
		/// The notification id of the request now outstanding (its answer carries it); 0 when none.

	int invokeId;
		/// The invoke id of the confirmed request now outstanding; -1 for an unconfirmed one.

	int service;
		/// The service choice of the confirmed request now outstanding; -1 for an unconfirmed one.

	bool answers(int answerId, const ZT::Utility::OctetBuffer& apdu) const;
		/// Whether an answer with that notification id and APDU belongs to the request now
		/// outstanding: the same request, and for a confirmed request an acknowledgement, error,
		/// reject or abort of its invoke id (an acknowledgement or error also of its service).

private:
	int dbAddOrUpdateAll();
	int dbAddNewObjects();
	int dbRemoveDeletedObjects();
	int dbRemoveDevice();
	int _idOwnerDevice;
};


} } } } // namespace ZT::BACnet::Server::Gateway


#endif // ZT_BACnetServer_Gateway_KemApduMirrorActiveCmd_INCLUDED
