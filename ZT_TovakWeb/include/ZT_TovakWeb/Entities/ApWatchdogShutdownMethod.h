//
// ApWatchdogShutdownMethod.h
//
// The REST form of a row of ap_watchdog_shutdown_method.
//

#ifndef ZT_TovakWeb_Entity_ApWatchdogShutdownMethod_INCLUDED
#define ZT_TovakWeb_Entity_ApWatchdogShutdownMethod_INCLUDED

#include "ZT_BACnetApps/Entity/ApWatchdogShutdownMethod.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"

#include "Poco/RemotingNG/JSONRPC/JSValue.h"

#include <string>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class ApWatchdogShutdownMethod: public ZT::Apps::Entity::ApWatchdogShutdownMethod
	/// One escalation step of a watchdog as the REST service shows and takes it: node type
	/// "4242-AP-WATCHDOG-SHUTDOWN-METHOD", named and, having no name column, shown by its key.
{
public:
	ApWatchdogShutdownMethod();
		/// An empty row, not marked new, with a temporary key.

	~ApWatchdogShutdownMethod() override;

	static const RowDescriptor& descriptor();
		/// The class's property table, which the wrapper members walk.

	void markup(ZT::BACnet::WS::MarkupFactory& factory, bool ignored, bool top, const std::string& path) const;
		/// Writes the row, or with a path only the property of that name, as CSML; NULL columns as Null elements.

	static bool propertyMapper(ZT::Apps::Entity::ApWatchdogShutdownMethod& row, const std::string& property, const std::string& text);
		/// Sets one property from its text; false for an unknown or read-only name or a text that does not convert.

	static bool parseJSON(const std::string& body, ZT::Apps::Entity::ApWatchdogShutdownMethod& row, RowWrapper::Keys& keys);
		/// Reads a JSON request body into row; false (log 3042) when it does not parse.

	static bool parseXML(const std::string& body, ZT::Apps::Entity::ApWatchdogShutdownMethod& row, RowWrapper::Keys& keys);
		/// Reads an XML request body into row; false (log 3042) when it does not parse.

	static bool parseJSON(Poco::AutoPtr<Poco::RemotingNG::JSONRPC::JSValue> value, ZT::Apps::Entity::ApWatchdogShutdownMethod& row,
		RowWrapper::Keys& keys);
		/// Reads a row from a JSON value: a member of a nested collection of a parent's body.

	static bool parseXML(Poco::XML::NodeIterator& it, ZT::Apps::Entity::ApWatchdogShutdownMethod& row, RowWrapper::Keys& keys);
		/// Reads a row from the iterator's element and its subtree: a row nested in a parent's body.
};

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_ApWatchdogShutdownMethod_INCLUDED
