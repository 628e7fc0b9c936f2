//
// Auth.cpp
//

#include "WS/BACnetWS/Auth/Auth.h"

#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using ZT::BACnet::WS::MarkupFactory;

namespace
{
	const char* const COMMENT_NOT_READABLE = "Not a readable data item";
}

// The initializer list is positional and follows the order in which Properties declares its
// members. The first four are all plain strings, so a swap among them would still compile and put
// a value under the wrong name.
Auth::Auth():
	properties{std::string(), std::string(), std::string(), std::string(), Entity::TkAuthInt(true),
		Entity::TkAuthExt(true), {}}
{
}

Auth::~Auth() = default;

// Compares by exact, case-sensitive text. The names are the same eleven that markup() tests, so an
// item added to one of the two must be added to the other.
bool Auth::has(const std::string& item)
{
	using C = ConstMarkupHelper;
	for (const char* name : {C::PROPERTY_DEV_UUID, C::PROPERTY_CA_CERTS, C::PROPERTY_CA_CERTS_PEND, C::PROPERTY_DEV_CERT,
			C::PROPERTY_DEV_CERT_PEND, C::PROPERTY_DEV_KEY_PEND, C::PROPERTY_TLS_ACTIVATE, C::PROPERTY_INT, C::PROPERTY_EXT,
			C::PROPERTY_GROUP_UUIDS, C::PROPERTY_SCOPE_DESC})
	{
		if (item == name)
			return true;
	}
	return false;
}

void Auth::markup(MarkupFactory& factory, bool, bool namespaceFlag, const std::string& item) const
{
	using C = ConstMarkupHelper;
	const bool whole = item.empty();
	const auto selected = [&](const char* name) { return whole || item == name; };
	// The last flag but one makes an element the top one of the document. It is true just for an
	// item asked for by name; in a whole node the item is empty and the composition takes that
	// role.
	const auto element = [&](MarkupFactory::BaseType base, const char* name, const std::string& value, bool close,
		const char* comment)
	{
		factory.markup(base, name, value, close, false, BACNET_DT_NULL, item == name, comment);
	};

	// Left open, so that what follows nests inside it; the same test at the end closes it.
	if (whole)
		factory.markup(MarkupFactory::BASE_COMPOSITION, "", "", false, false, BACNET_DT_NULL, namespaceFlag);
	if (selected(C::PROPERTY_DEV_UUID))
		element(MarkupFactory::BASE_OCTET_STRING, C::PROPERTY_DEV_UUID, properties.devUuid, true, "");
	if (selected(C::PROPERTY_CA_CERTS))
		element(MarkupFactory::BASE_LIST, C::PROPERTY_CA_CERTS, "", true, "");
	if (selected(C::PROPERTY_CA_CERTS_PEND))
		element(MarkupFactory::BASE_LIST, C::PROPERTY_CA_CERTS_PEND, "", true, "");
	if (selected(C::PROPERTY_DEV_CERT))
		element(MarkupFactory::BASE_OCTET_STRING, C::PROPERTY_DEV_CERT, properties.devCert, true, "");
	if (selected(C::PROPERTY_DEV_CERT_PEND))
		element(MarkupFactory::BASE_OCTET_STRING, C::PROPERTY_DEV_CERT_PEND, properties.devCertPend, true, "");
	if (selected(C::PROPERTY_DEV_KEY_PEND))
		element(MarkupFactory::BASE_OCTET_STRING, C::PROPERTY_DEV_KEY_PEND, properties.devKeyPend, true,
			COMMENT_NOT_READABLE);
	// A constant, not read from properties.
	if (selected(C::PROPERTY_TLS_ACTIVATE))
		element(MarkupFactory::BASE_BOOLEAN, C::PROPERTY_TLS_ACTIVATE, "false", true, "");
	if (selected(C::PROPERTY_INT))
		properties.authInt.markup(factory, false, false, "");
	if (selected(C::PROPERTY_EXT))
		properties.authExt.markup(factory, false, false, "");
	if (selected(C::PROPERTY_GROUP_UUIDS))
	{
		// Opened without closing, so that the rows become its children: two uuids give one list
		// with two entries, none gives an empty list.
		element(MarkupFactory::BASE_LIST, C::PROPERTY_GROUP_UUIDS, "", false, "");
		for (const Entity::TkAuthGroupUuid& row : properties.groupUuids)
			row.markup(factory, false, false, "");
		factory.closeOpenMarkup();
	}
	if (selected(C::PROPERTY_SCOPE_DESC))
		element(MarkupFactory::BASE_COLLECTION, C::PROPERTY_SCOPE_DESC, "", true, "");
	if (whole)
		factory.closeOpenMarkup();
}

} } } // namespace ZT::TovakWeb::BACnetWS
