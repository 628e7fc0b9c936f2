//
// ApApp.cpp
//

#include "Entities/ApApp.h"

#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

using Row = ZT::Apps::Entity::ApApp;

// Maps a row of ap_app to its REST form by data instead of code: descriptor() ties each property
// to a column and to the way it is shown and read, and the RowClass base works from that table.
ApApp::ApApp():
	RowClass(false)
{
}

ApApp::~ApApp() = default;

const RowDescriptor& ApApp::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// Built on the first call and shared by all later ones; other threads wait while one builds
	// it. The key differs from the other properties: it is read by READ_KEY and listed for
	// USE_BODIES, not USE_ALL. The designators must keep the order in which their structs declare
	// the members, or the table does not compile.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_AP_APP},
		.displayNameColumn = _COL_NAME, .type = C::OBJECT_4242_APPS_APP, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_AP_APP,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_VENDOR_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_VENDOR,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL},
			{.name = C::PROPERTY_APP_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_APP_ID,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL},
			{.name = C::PROPERTY_TYPE, .baseType = M::BASE_UNSIGNED, .column = _COL_TYPE, .shown = P::SHOWN_INT,
				.read = P::READ_INT_GROUPED, .uses = P::USE_ALL},
			{.name = C::PROPERTY_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME, .shown = P::SHOWN_TEXT,
				.read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_DESCRIPTION, .baseType = M::BASE_STRING, .column = _COL_DESCRIPTION,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
		}, .policy = &RowWrapper::APPS_AND_BACNET, .source = __FILE__};
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
