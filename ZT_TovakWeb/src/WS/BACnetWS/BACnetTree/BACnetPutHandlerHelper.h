//
// BACnetPutHandlerHelper.h
//
// The helper of a PUT of a .bacnet property, and the save hold of a configuration save.
//

#ifndef ZT_TovakWeb_BACnetPutHandlerHelper_INCLUDED
#define ZT_TovakWeb_BACnetPutHandlerHelper_INCLUDED

#include "ZT_TovakWeb/WS/BACnetWS/BaseHandlerHelper.h"

#include "ZT_BACnetServer/Client/ServiceHelper.h"

#include "ZT_BACnet/ValueContainer.h"

#include <bacnet-stack/enums.h>

#include <chrono>
#include <string>
#include <tuple>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

class BACnetPutHandlerHelper: public BaseHandlerHelper, public ZT::BACnet::Client::ServiceHelper
	/// Writes one property of an object of the controller's own device or of a remote device with
	/// WriteProperty: parses the request body, converts the value text into a value of the property's
	/// type and writes it at the requested priority (NULL relinquishes). One object serves one request;
	/// the write blocks the request thread until the answer, the client's time limit or the web
	/// server's stop.
	///
	/// Also carries the save hold: prepareSave() opens a transaction on the main database for a
	/// configuration save (and, asked to, requests the daemon's termination, holding the web server's
	/// stop back) until saveCompleted() commits it. A save that is not completed within
	/// saveHoldLimit() is completed by the helper itself, logged with LOG_DEF_SAVE_EXPIRED, so that
	/// neither the other threads' writes nor the daemon's stop wait for a client that has gone.
{
public:
	using ParsedBody = std::tuple<bool, std::string, std::string>;
		/// Parsed, the base type the body names ("Null" for a NULL write; empty for plain), the value.

	enum Result
		/// The BACnet/WS error number of a write.
	{
		WRITTEN = 0,
		NO_SUCH_NODE = 9,     ///< The path names no object type or no property.
		BAD_VALUE_FORMAT = 12,
		WRITE_FAILED = 16
	};

	static const unsigned int LOG_DEF_WRITE_ISSUED;
		/// Log definition of a write issued: the property number.
	static const unsigned int LOG_DEF_WRITE_RESULT;
		/// Log definition of a write's outcome: the property number and "SUCCESS", "FAIL" or
		/// "CANNOT FORMAT".
	static const unsigned int LOG_DEF_SAVE_EXPIRED;
		/// Log definition of a save completed at the end of its time limit: the limit in seconds.

	BACnetPutHandlerHelper();
	~BACnetPutHandlerHelper() override;

	Poco::NotificationQueue* getQueueBACnetClient() const override;
		/// BaseHandlerHelper::pQueueBACnetClient.
	Poco::NotificationQueue* getQueueResponse() const override;
		/// BaseHandlerHelper::pQueueResponse.

	void processPlain(const std::string& body, ParsedBody& result);
		/// A non-empty body is the value; an empty one is refused (log 3042).
	void processXML(const std::string& body, ParsedBody& result);
		/// One empty element whose "value" attribute is the value (the element's name is the base),
		/// or an element named Null. Anything else is refused (log 3042).
	void processJSON(const std::string& body, ParsedBody& result);
		/// An object with "$base" "Null", or with "$value" (a scalar; "$base" optional). Anything else
		/// is refused (log 3042).

	int setValue(const std::string& scope, const std::string& device, const std::string& objectType,
		const std::string& objectInstance, const std::string& property, const std::string& value,
		const std::vector<std::string>& segments, unsigned int priority, bool isNull);
		/// Resolves the path texts (device ".self"/".this" or a number, object type by the stack's
		/// name or ".device" for the device object of the device, instance, property by name) and
		/// writes. A trend log's log-device-object-property with one more segment writes that member
		/// of the reference. WRITTEN, BAD_VALUE_FORMAT or WRITE_FAILED.

	int setValue(const std::string& scope, int device, BACNET_OBJECT_TYPE objectType, unsigned int objectInstance,
		BACNET_PROPERTY_ID property, const std::string& value, unsigned int priority, bool isNull);
		/// Converts value by the property's type (after reading the present value of a bit string)
		/// and writes it, or NULL with isNull. A value that does not convert, a Real beyond the
		/// single-precision range and a value longer than one WriteProperty request can carry are
		/// BAD_VALUE_FORMAT, and nothing is sent.

	std::string refusal() const;
		/// Why the last WRITE_FAILED failed: the BACnet error class and code that the device answered
		/// ("property: write-access-denied") or that the client gave a request without an answer
		/// ("communication: abort-tsm-timeout"), or "abort: " or "reject: " and the reason; empty when
		/// there is none (no BACnet client, a failure before the request).

	static bool readPriority(const std::string& text, unsigned int& priority);
		/// Reads the priority of a write as its one decimal form (no sign, leading zero, blank, grouping,
		/// fraction or exponent); false for any other text, which would command another slot than the one
		/// meant. A number past the range of an unsigned int reads as its largest value, which setValue()
		/// refuses as it refuses 17.

	static bool fitsWriteRequest(const ZT::BACnet::ValueContainer& container);
		/// Whether a WriteProperty request with the container's value fits one APDU.

	bool formatValue(const ZT::BACnet::ValueContainer::DataPropertyInObject& descriptor, const std::string& value,
		ZT::BACnet::ValueContainer& out);
		/// Converts the value text into out by the descriptor's tag; false when it does not convert.
		/// A bit string changes the present value that out holds ("+n" sets, "-n" clears a bit named
		/// or numbered n, segments separated by ";").

	void getBitString(const std::string& scope, int device, BACNET_OBJECT_TYPE objectType,
		unsigned int objectInstance, BACNET_PROPERTY_ID property, ZT::BACnet::ValueContainer& out);
		/// Reads the present value into out; out stays empty when the read fails.

	int setLogDeviceObjectProperty(const std::string& scope, int device, BACNET_OBJECT_TYPE objectType,
		unsigned int objectInstance, BACNET_PROPERTY_ID property, const std::string& value,
		const std::vector<std::string>& segments, unsigned int priority);
		/// Changes the member that segment 6 names in the present reference and writes it back.

	void prepareSave(bool terminate, std::string& result);
		/// Opens the save's transaction on the main database; with terminate also requests the
		/// daemon's termination and holds the web server's stop until the save completes. result "1".

	void saveCompleted(bool terminate, std::string& result);
		/// Commits the save's transaction; with terminate lets the web server stop. result "1".
		/// Poco::InvalidAccessException when no save is open (never prepared, or completed at the end of
		/// its time limit).

	static bool isSaveOpen();
		/// Whether a configuration save is prepared and not yet completed (nor ended by its time limit).

	static std::chrono::milliseconds saveHoldLimit();
		/// The longest a save stays open: five minutes.
	static void setSaveHoldLimit(std::chrono::milliseconds limit);
		/// Changes the limit for saves prepared from now on (tests shorten it).

private:
	ZT::BACnet::DataError _refusal;
		///< The answer to the last write that failed; no error before one.
};

} } } // namespace ZT::TovakWeb::BACnetWS

#endif // ZT_TovakWeb_BACnetPutHandlerHelper_INCLUDED
