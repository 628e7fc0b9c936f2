//
// BACnetGetHandlerHelper.h
//
// The helper of every GET of the .bacnet tree.
//

#ifndef ZT_TovakWeb_BACnetGetHandlerHelper_INCLUDED
#define ZT_TovakWeb_BACnetGetHandlerHelper_INCLUDED

#include "WS/BACnetWS/BACnetTree/BACnetObjectProperty.h"
#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"

#include "ZT_BACnetServer/Client/DataResponse.h"
#include "ZT_BACnetServer/Client/ServiceHelper.h"

#include "ZT_BACnet/DataApplicationValue.h"
#include "ZT_BACnet/ValueContainer.h"

#include <bacnet-stack/enums.h>

#include <Poco/Net/HTTPServerResponse.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class BACnet;
class BACnetDevice;
class BACnetObject;
class BACnetScope;
class Options;

class BACnetGetHandlerHelper: public BaseHandlerHelper, public ZT::BACnet::Client::ServiceHelper
	/// Reads what a GET of the .bacnet tree asks for from the controller's own device or from a
	/// remote device, through the BACnet client, and writes it as CSML. One object serves one
	/// request; every read blocks the request thread until the answer, the client's time limit or
	/// the web server's stop. Also resolves object types and properties between their numbers and
	/// the protocol stack's names.
{
public:
	static const unsigned int LOG_DEF_READ_ISSUED;
		/// Log definition of a property read issued: the property number.
	static const unsigned int LOG_DEF_VALUE_FORMATTED;
		/// Log definition of a value or element formatted: the property number, the element's
		/// position (0 for a single value) and its text.

	static const BACNET_OBJECT_TYPE NO_OBJECT_TYPE;
		/// What getObjectTypeIndex() gives for a name that names no object type (0xFFFF, beyond every
		/// object type); the database has no data type for it.

	BACnetGetHandlerHelper();
	~BACnetGetHandlerHelper() override;

	Poco::NotificationQueue* getQueueBACnetClient() const override;
		/// BaseHandlerHelper::pQueueBACnetClient.
	Poco::NotificationQueue* getQueueResponse() const override;
		/// BaseHandlerHelper::pQueueResponse.

	bool markupBACnetProperty(const std::string& scope, const std::string& device, const std::string& objectType,
		const std::string& objectInstance, const std::string& property, Options& options,
		Poco::Net::HTTPServerResponse& response, const std::string& userId);
		/// Reads one property and writes it as the response's top element; false, with nothing
		/// written, when the read failed (the caller answers data-not-found). A device that answers but has
		/// every place of its waiters taken for longer than a read may wait is answered 503 with Retry-After.

	bool markupBACnetPropertyWithinDefaultDeviceObject(const std::string& scope, const std::string& device,
		const std::string& property, Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& userId);
		/// markupBACnetProperty() for the device object of the device (".self"/".this" or a number).

	bool getBACnetProperty(const std::string& scope, const std::string& device, const std::string& objectType,
		const std::string& objectInstance, const std::string& property, Options& options,
		BACnetObjectProperty& node, const std::string& userId);
		/// Resolves the path texts and fills node with the property read; true when node has a base
		/// type afterwards. Never throws.

	void getPropertyValue(const std::string& scope, int device, BACNET_OBJECT_TYPE objectType,
		unsigned int objectInstance, BACNET_PROPERTY_ID property, Options& options, BACnetObjectProperty& node,
		const std::string& userId);
		/// Reads the whole property with ReadProperty and builds node from the value; a failed read
		/// leaves node without base type and with error 24.

	bool getPropertyValue(const std::string& scope, int device, BACNET_OBJECT_TYPE objectType,
		BACNET_PROPERTY_ID property, Options& options, BACnetObject& object, const std::string& userId);
		/// Reads one property of an object node into a fresh node that is appended to the object's
		/// properties; false when the read named nothing. Defined with the object node.

	void buildProperty(const ZT::BACnet::ValueContainer& value, int objectType, int property, Options& options,
		BACnetObjectProperty& node);
		/// Fills node from a read value: an array or list as children named "1", "2", ..., a single
		/// value as the node's own value. A value that does not fit its descriptor leaves node with
		/// error 37 (the property is still answered).

	void showValue(const ZT::BACnet::ValueContainer::DataPropertyInObject& descriptor,
		const ZT::BACnet::DataApplicationValue& element, Options& options, std::string& text);
		/// The text of one element: "NULL" for an empty one (whatever type it is kept as), else its
		/// value as formatValue() gives it.

	void formatValue(const ZT::BACnet::ValueContainer::DataPropertyInObject& descriptor,
		const ZT::BACnet::DataApplicationValue& element, Options& options, std::string& text);
		/// Rewrites text (the element's text) for the node: an object identifier as "type,instance".
		/// Throws when the element does not carry the tag the descriptor names.

	std::string stringEncode(Options& options, const std::string& text);
		/// text escaped for the representation of options.alt, for text written to a response
		/// directly. The markup writers escape every text they write themselves, so text that goes
		/// through a writer is never passed here.

	static std::string getObjectTypeName(BACNET_OBJECT_TYPE objectType);
		/// The stack's name of the object type; the decimal number above 127 and where the stack has
		/// no name.

	static BACNET_OBJECT_TYPE getObjectTypeIndex(const std::string& text);
		/// A decimal number ("," separating thousands) cut to 16 bits, else the object type of the
		/// stack's name (letter case ignored), else NO_OBJECT_TYPE.

	static std::string getPropertyName(unsigned int property, BACnetObjectProperty& node);
		/// The stack's name of the property; the decimal number from 512 on (the node's base type
		/// then becomes Any) and where the stack has no name.

	static bool parseDeviceInstance(const std::string& text, unsigned int& instance);
		/// ".self" and ".this" give the controller's own device instance; any other text must be a
		/// decimal number ("," separating thousands) below 4194303. False for anything else.

	static bool parseInstance(const std::string& text, unsigned int& instance);
		/// A decimal object instance ("," separating thousands); false for an empty or other text.

	static bool parseProperty(const std::string& text, BACNET_PROPERTY_ID& property);
		/// The property of the stack's name (letter case ignored); false for a name it does not hold.

	// The browsing of the tree: the root, the scope with the devices found by Who-Is, a device with
	// its objects, an object with its properties, and the display names read with the metadata
	// option. The depth option counts levels below the requested node with options.level. A device
	// or object that cannot be read keeps its place in a listing and carries the error.

	bool markupBACnetRoot(Options& options, Poco::Net::HTTPServerResponse& response, const std::string& userId);
		/// Writes /bacnetws/.bacnet: the unnamed root with its one scope ".local". Always true.

	void getBACnetRoot(Options& options, BACnet& root, const std::string& userId);
		/// Fills the root: with depth 1 the scope without devices (no Who-Is), else the devices
		/// that answer a Who-Is, with their objects from depth 3 on.

	bool markupBACnetScope(const std::string& scope, Options& options, Poco::Net::HTTPServerResponse& response,
		const std::string& userId);
		/// Writes the scope (without name) with its devices. Always true.

	void getBACnetScope(const std::string& scope, Options& options, BACnetScope& node, const std::string& userId);
		/// Fills the devices of the scope: those that answer a Who-Is for the range of the filter
		/// option, with their objects from depth 2 on.

	static void scopeLimits(const std::string& filter, int& low, int& high);
		/// The device range that a scope filter ("name ge 100 and name le 200"; gt, ge, lt, le, eq)
		/// asks for: -1 and -1 for every device; otherwise both limits, the open one at 0 or 4194303.
		/// Clauses that are not of this form are ignored.

	bool markupBACnetDevice(const std::string& scope, const std::string& device, Options& options,
		Poco::Net::HTTPServerResponse& response, const std::string& userId);
		/// Writes the device of the path segment (".self", ".this" or its number); false, with
		/// nothing written, when it is not found.

	bool getBACnetDevice(const std::string& scope, Options& options, BACnetDevice& device, const std::string& userId);
		/// Fills the device named by device.properties.name; found when it has objects or answers a
		/// Who-Is. Never throws.

	void getBACnetDeviceIDs(std::vector<int>& ids, int low, int high);
		/// Appends the controller's own device when the client runs and the range takes it, then the
		/// instances of the other devices that answer a Who-Is for the range (-1: open) within a
		/// second, in the order of their answers.

	void whoIs(const ZT::BACnet::DataType::BACnetAddress& address, int low, int high,
		std::vector<ZT::BACnet::Client::DataResponseWhoIs>& out, Poco::UInt16 waitMs);
		/// Sends a Who-Is for the range through the BACnet client and appends the I-Am answers that
		/// come within waitMs. Discoveries of several requests run side by side, each with the
		/// answers to its own Who-Is. Without a BACnet client nothing is sent and it returns at once.

	bool pingBACnetDevice(int instance);
		/// True when the device answers a Who-Is for its instance within a second; returns at its
		/// answer.

	static void gotIam(ZT::BACnet::Client::DataResponseWhoIs iAm, int requestId);
		/// Hands an I-Am that answers the Who-Is request requestId to its discovery; dropped when
		/// that discovery has ended. Called by the web server's queue thread.

	void getDeviceObjectList(const std::string& scope, int device, Options& options, BACnetDevice& node,
		const std::string& userId);
		/// Reads the device's object-list, whole or else element by element, into object nodes;
		/// error 21 on the device when it cannot be read or lists something else than objects.

	void readItemInDeviceObjectListArray(int device, int arrayIndex, std::vector<ZT::BACnet::DataApplicationValue>& out,
		const std::string& userId);
		/// Reads one element of the object-list (0: its length) into out; out stays as it is when
		/// the read fails.

	void continueDeviceObjectList(const std::string& scope, int device, Options& options,
		const std::vector<ZT::BACnet::DataApplicationValue>& identifiers, BACnetDevice& node, const std::string& userId);
		/// Turns the object identifiers into the device's object nodes, with their properties where
		/// the depth asks for them.

	int doesDeviceSupportReadPropertyMultiple(const std::string& scope, int device, const std::string& userId);
		/// 0 when the device's protocol-services-supported names ReadPropertyMultiple, 1 when not,
		/// 2 when it cannot be read.

	void getDeviceObjectsRPM(const std::string& scope, int device, std::vector<ZT::BACnet::DataApplicationValue> identifiers,
		Options& options, BACnetDevice& node, const std::string& userId);
		/// All properties of all the objects in one ReadPropertyMultiple; one per object when that
		/// fails, and property by property for schedules and objects whose own fails.

	bool getObjectPropertiesRPM(int device, Options& options, BACnetObject& object, const std::string& userId);
		/// All properties of one object in one ReadPropertyMultiple; false, with error 24 on the
		/// object, when it fails.

	void getObjectPropertyList(const std::string& scope, int device, Options& options, BACnetObject& object,
		const std::string& userId);
		/// The properties of one object, one ReadProperty each, as its property-list names them (or
		/// as the configuration database lists them for its type, with error 21 on the object).

	bool getBACnetObject(const std::string& scope, const std::string& device, Options& options, BACnetObject& object,
		const std::string& userId);
		/// Fills the object (name, instance and type set); true when it has properties.

	bool markupBACnetObject(const std::string& scope, const std::string& device, const std::string& objectSegment,
		const std::string& objectType, const std::string& objectInstance, Options& options,
		Poco::Net::HTTPServerResponse& response, const std::string& userId);
		/// Writes the object of the path with its properties; false, with nothing written, when it
		/// is not found.

	bool markupDefaultBACnetDeviceObject(const std::string& scope, const std::string& device, Options& options,
		Poco::Net::HTTPServerResponse& response, const std::string& userId);
		/// markupBACnetObject() for the device object of the device, named "device,<instance>".

	void buildPropertyObjectList(const ZT::BACnet::ValueContainer& value, int device, int objectType, int property,
		Options& options, BACnetObjectProperty& node, const std::string& userId);
		/// The object-list as children named "1", "2", ..., each with the object's name as display
		/// name when the metadata option is given. An element that is no object identifier carries
		/// error 37.

	std::string getDeviceName(const std::string& scope, int device, const std::string& userId);
		/// The object-name of the device's device object; "" when it cannot be read or is no
		/// character string.

	void setDeviceDisplayName(const std::string& scope, Options& options, BACnetDevice& device, unsigned int instance,
		const std::string& userId);
		/// With the metadata option: the display name of the device's listed device object, else its
		/// object-name read from the device.

	std::string getObjectName(const std::string& scope, int device, Options& options, const BACnetObject& object,
		const std::string& userId);
		/// The object-name of the object; "" when it cannot be read or is no character string.

	void setObjectDisplayName(const std::string& scope, Options& options, BACnetObject& object, unsigned int device,
		const std::string& userId);
		/// With the metadata option, and unless the object has one: its object-name as display name.

	bool setObjectDisplayNames(const std::string& scope, int device,
		std::vector<ZT::BACnet::DataApplicationValue> identifiers, Options& options, BACnetDevice& node,
		const std::string& userId);
		/// Replaces the device's objects by truncated nodes of the identifiers, named by one
		/// ReadPropertyMultiple of their object-names; false, the device unchanged, when it fails.

	bool _deviceInUse = false;
		/// The last read failed as busy on a device that answers: it was not sent, and the device may be
		/// asked again shortly.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BACnetGetHandlerHelper_INCLUDED
