//
// TkAuthInt.cpp
//

#include "Entities/TkAuthInt.h"

#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/ConstBACnetBaseTypes.h"
#include "WS/ConstMarkupHelper.h"
#include "WS/CredentialText.h"

#include "Entities/Names.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Binds a row class to its database table and describes how its columns appear as properties. The
// constructor sizes the row from the column name list, and the _COL_ constants are the positions
// in that list. descriptor() ties each property to one of those positions, with the form it is
// shown in, how it is read and which check may refuse it. Names, positions and properties
// therefore have to change together.
const std::vector<const std::string*> TkAuthInt::_colNames{
	&Names::ID_TK_AUTH_INT,
	&Names::ACTIVE,
	&Names::USER,
	&Names::PASS,
	&Names::ID,
	&Names::SECRET,
	&Names::DURATION};
// Each number is the index of the same column in _colNames, so _COL_PASS = 3 is the fourth entry,
// Names::PASS. A column inserted in the middle shifts all the numbers after it.
const int TkAuthInt::_COL_ID_TK_AUTH_INT = 0;
const int TkAuthInt::_COL_ACTIVE = 1;
const int TkAuthInt::_COL_USER = 2;
const int TkAuthInt::_COL_PASS = 3;
const int TkAuthInt::_COL_ID = 4;
const int TkAuthInt::_COL_SECRET = 5;
const int TkAuthInt::_COL_DURATION = 6;

TkAuthInt::TkAuthInt(bool isNew):
	RowClass(isNew)
{
	// Taken from the list, so that the count, 7 here, follows when a column is added.
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

TkAuthInt::~TkAuthInt() = default;

const std::string& TkAuthInt::getTableName() const
{
	return Names::TK_AUTH_INT;
}

const std::vector<const std::string*>& TkAuthInt::getColNames() const
{
	return _colNames;
}

// The key column has no property here. Token duration and create-new-key are shown but have
// READ_NOT and no uses; the latter has column -1 because no column stands behind it.
const RowDescriptor& TkAuthInt::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// The credentials are written but never shown; passwords and secrets are kept as salted hashes. A name or
	// secret that one of the ways in could not carry is refused.
	static const RowDescriptor table{.headType = M::BASE_COMPOSITION, .headName = C::PROPERTY_INT,
		.nestedName = C::PROPERTY_CONFIG, .properties = {
			{.name = C::PROPERTY_ENABLE, .baseType = M::BASE_BOOLEAN, .column = _COL_ACTIVE,
				.shown = P::SHOWN_BOOL_WORD, .read = P::READ_BOOL_TRUE_OR_ONE, .uses = P::USE_ALL},
			{.name = C::PROPERTY_USER, .baseType = M::BASE_STRING, .column = _COL_USER, .shown = P::SHOWN_HIDDEN,
				.read = P::READ_TEXT, .uses = P::USE_ALL,
				.refusal = &CredentialText::userRefusal},
			{.name = C::PROPERTY_PASS, .baseType = M::BASE_STRING, .column = _COL_PASS, .shown = P::SHOWN_HIDDEN,
				.read = P::READ_SECRET, .uses = P::USE_ALL,
				.refusal = &CredentialText::secretRefusal},
			{.name = C::PROPERTY_ID, .baseType = M::BASE_STRING, .column = _COL_ID, .shown = P::SHOWN_HIDDEN,
				.read = P::READ_TEXT, .uses = P::USE_ALL,
				.refusal = &CredentialText::clientIdRefusal},
			{.name = C::PROPERTY_SECRET, .baseType = M::BASE_STRING, .column = _COL_SECRET, .shown = P::SHOWN_HIDDEN,
				.read = P::READ_SECRET, .uses = P::USE_ALL,
				.refusal = &CredentialText::secretRefusal},
			{.name = C::PROPERTY_TOKEN_DURATION, .baseType = M::BASE_UNSIGNED, .column = _COL_DURATION,
				.shown = P::SHOWN_UNSIGNED, .read = P::READ_NOT, .uses = 0, .nested = true},
			{.name = C::PROPERTY_CREATE_NEW_KEY, .baseType = M::BASE_BOOLEAN, .column = -1, .shown = P::SHOWN_FALSE,
				.read = P::READ_NOT, .uses = 0, .nested = true},
		}, .policy = &RowWrapper::SETTINGS_AND_LOGS, .source = __FILE__};
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
