//
// TkService.cpp
//

#include "ZT_TovakWeb/Entities/TkService.h"

#include "Entities/Names.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Maps a service row, mostly shell commands and their scheduling, to its columns and to the
// properties seen by clients. The getters and setters work directly on the columns by position,
// while descriptor() describes the same columns for showing and writing them as properties. The
// table also holds action properties that have no column: the ACTION hook shows a fixed value and
// a hint on which request to send. Nothing here runs a command; the row only carries the texts.
const std::vector<const std::string*> TkService::_colNames{
	&Names::ID_TK_SERVICE,
	&Names::NAME,
	&Names::TAG,
	&Names::DESCRIPTION,
	&Names::TYPE,
	&Names::CONFIG_FILE,
	&Names::LOG_CMD,
	&Names::INSTALL_CMD,
	&Names::SERVICE_NAME,
	&Names::CRON_SCHEDULE,
	&Names::CRON_CMD,
	&Names::RC_CMD,
	&Names::RC_ORDER,
	&Names::START_CMD,
	&Names::STOP_CMD,
	&Names::RESTART_CMD,
	&Names::STATUS_CMD,
	&Names::ENABLE_CMD,
	&Names::DISABLE_CMD};
// Indexes into _colNames, from 0 to 18 for its 19 names. The getters, the setters and the property
// table all use these numbers, so a wrong one would silently read or write a neighbouring column,
// such as the stop command in place of the start command.
const int TkService::_COL_ID_TK_SERVICE = 0;
const int TkService::_COL_NAME = 1;
const int TkService::_COL_TAG = 2;
const int TkService::_COL_DESCRIPTION = 3;
const int TkService::_COL_TYPE = 4;
const int TkService::_COL_CONFIG_FILE = 5;
const int TkService::_COL_LOG_CMD = 6;
const int TkService::_COL_INSTALL_CMD = 7;
const int TkService::_COL_SERVICE_NAME = 8;
const int TkService::_COL_CRON_SCHEDULE = 9;
const int TkService::_COL_CRON_CMD = 10;
const int TkService::_COL_RC_CMD = 11;
const int TkService::_COL_RC_ORDER = 12;
const int TkService::_COL_START_CMD = 13;
const int TkService::_COL_STOP_CMD = 14;
const int TkService::_COL_RESTART_CMD = 15;
const int TkService::_COL_STATUS_CMD = 16;
const int TkService::_COL_ENABLE_CMD = 17;
const int TkService::_COL_DISABLE_CMD = 18;

TkService::TkService(bool isNew):
	RowClass(isNew)
{
	// Sized from the list, 19 columns at present, so that every _COL_ position above is within the
	// row.
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

TkService::~TkService() = default;

const std::string& TkService::getTableName() const
{
	return Names::TK_SERVICE;
}

const std::vector<const std::string*>& TkService::getColNames() const
{
	return _colNames;
}

namespace
{
	/// The action properties stand in the row for what a PUT does; they show a fixed value and a comment.
	void markupAction(const PropertyDescriptor& property, const ZT::Utility::Data::Entity&,
		ZT::BACnet::WS::MarkupFactory& factory, bool top)
	{
		// Wrapping the name in std::string compares the characters and not the addresses. The
		// read-config action is the one that gets the GET hint; the others get the PUT hint.
		const bool isRead = std::string(property.name) == ConstMarkupHelper::PROPERTY_CALL_READ_CONFIG;
		// An unsigned property needs a number as its value, so the start action shows "0", while
		// the save-config action, a string, shows empty text.
		const std::string value = property.baseType == ZT::BACnet::WS::MarkupFactory::BASE_UNSIGNED ? "0" : "";
		// The row isn't consulted, so each action looks the same for every service.
		RowWrapper::markupValue(property, factory, top, value,
			isRead ? "Call property with GET request." : "Call property with PUT request.");
	}

	// The members are given in the order markup, store. Storing is null, which fits the action
	// properties: they are all READ_NOT.
	const PropertyHook ACTION{markupAction, nullptr};
}

// Like the other getters, it reads through requiredColumn, which treats the column as one that
// must hold a value; a new row needs its columns filled before they are read.
int TkService::getIdTkService() const
{
	return requiredColumn<int>(*this, _COL_ID_TK_SERVICE);
}

// Unsigned, to match the range of 0 to 4294967295 that descriptor() accepts for this column.
unsigned int TkService::getType() const
{
	return requiredColumn<unsigned int>(*this, _COL_TYPE);
}

// Returned by value, so the caller's text stays as it is when the row is changed or destroyed
// later.
std::string TkService::getConfigFile() const
{
	return requiredColumn<std::string>(*this, _COL_CONFIG_FILE);
}

std::string TkService::getLogCmd() const
{
	return requiredColumn<std::string>(*this, _COL_LOG_CMD);
}

std::string TkService::getInstallCmd() const
{
	return requiredColumn<std::string>(*this, _COL_INSTALL_CMD);
}

// The service name is a column of its own, apart from the name column that descriptor() offers as
// the general name property.
std::string TkService::getServiceName() const
{
	return requiredColumn<std::string>(*this, _COL_SERVICE_NAME);
}

std::string TkService::getStartCmd() const
{
	return requiredColumn<std::string>(*this, _COL_START_CMD);
}

std::string TkService::getStopCmd() const
{
	return requiredColumn<std::string>(*this, _COL_STOP_CMD);
}

std::string TkService::getRestartCmd() const
{
	return requiredColumn<std::string>(*this, _COL_RESTART_CMD);
}

std::string TkService::getStatusCmd() const
{
	return requiredColumn<std::string>(*this, _COL_STATUS_CMD);
}

std::string TkService::getEnableCmd() const
{
	return requiredColumn<std::string>(*this, _COL_ENABLE_CMD);
}

std::string TkService::getDisableCmd() const
{
	return requiredColumn<std::string>(*this, _COL_DISABLE_CMD);
}

// Like the other text setters, it hands the text to setVar without checking it, empty text
// included. Any rule on the content has to be kept by the caller.
void TkService::setInstallCmd(const std::string& text)
{
	setVar(_COL_INSTALL_CMD, text, true);
}

void TkService::setServiceName(const std::string& text)
{
	setVar(_COL_SERVICE_NAME, text, true);
}

// The schedule is plain text here; its syntax isn't examined.
void TkService::setCronSchedule(const std::string& text)
{
	setVar(_COL_CRON_SCHEDULE, text, true);
}

void TkService::setCronCmd(const std::string& text)
{
	setVar(_COL_CRON_CMD, text, true);
}

void TkService::setRcCmd(const std::string& text)
{
	setVar(_COL_RC_CMD, text, true);
}

void TkService::setStartCmd(const std::string& text)
{
	setVar(_COL_START_CMD, text, true);
}

void TkService::setStopCmd(const std::string& text)
{
	setVar(_COL_STOP_CMD, text, true);
}

void TkService::setRestartCmd(const std::string& text)
{
	setVar(_COL_RESTART_CMD, text, true);
}

void TkService::setStatusCmd(const std::string& text)
{
	setVar(_COL_STATUS_CMD, text, true);
}

void TkService::setEnableCmd(const std::string& text)
{
	setVar(_COL_ENABLE_CMD, text, true);
}

void TkService::setDisableCmd(const std::string& text)
{
	setVar(_COL_DISABLE_CMD, text, true);
}

// Takes a number where the other setters take text. The property table reads and shows this column
// as unsigned too, so both ways of writing it agree on the type.
void TkService::setRcOrder(unsigned int order)
{
	setVar(_COL_RC_ORDER, order, true);
}

// The first 19 properties cover the 19 columns in the same order, followed by ten actions with
// column -1. The key is accepted in bodies only (USE_BODIES), while the other columns have
// USE_ALL. The key also serves as both name and display name, so renaming a service leaves its
// object name alone. Type and start order are limited to 4294967295, the largest 32-bit unsigned
// value, which a double holds exactly. A new column needs an entry in _colNames, a position and a
// property here.
const RowDescriptor& TkService::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_TK_SERVICE},
		.displayNameColumn = _COL_ID_TK_SERVICE, .type = C::OBJECT_4242_TOVAK_SYSTEM_SERVICE, .properties = {
			{.name = C::PROPERTY_OBJECT_IDENTIFIER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_TK_SERVICE,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_NAME, .baseType = M::BASE_STRING, .column = _COL_NAME,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_TAG, .baseType = M::BASE_STRING, .column = _COL_TAG,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_DESCRIPTION, .baseType = M::BASE_STRING, .column = _COL_DESCRIPTION,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_TYPE, .baseType = M::BASE_UNSIGNED, .column = _COL_TYPE,
				.shown = P::SHOWN_UNSIGNED, .read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER, .minimum = 0, .maximum = 4294967295.0},
			{.name = C::PROPERTY_CONFIG_FILE, .baseType = M::BASE_STRING, .column = _COL_CONFIG_FILE,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_LOG_CMD, .baseType = M::BASE_STRING, .column = _COL_LOG_CMD,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_INSTALL_CMD, .baseType = M::BASE_STRING, .column = _COL_INSTALL_CMD,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_SERVICE_NAME, .baseType = M::BASE_STRING, .column = _COL_SERVICE_NAME,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_CRON_SCHEDULE, .baseType = M::BASE_STRING, .column = _COL_CRON_SCHEDULE,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_CRON_CMD, .baseType = M::BASE_STRING, .column = _COL_CRON_CMD,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_RC_CMD, .baseType = M::BASE_STRING, .column = _COL_RC_CMD,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_RC_ORDER, .baseType = M::BASE_STRING, .column = _COL_RC_ORDER,
				.shown = P::SHOWN_UNSIGNED, .read = P::READ_UNSIGNED_GROUPED, .uses = P::USE_ALL,
				.kind = P::KIND_INTEGER, .minimum = 0, .maximum = 4294967295.0},
			{.name = C::PROPERTY_START_CMD, .baseType = M::BASE_STRING, .column = _COL_START_CMD,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_STOP_CMD, .baseType = M::BASE_STRING, .column = _COL_STOP_CMD,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_RESTART_CMD, .baseType = M::BASE_STRING, .column = _COL_RESTART_CMD,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_STATUS_CMD, .baseType = M::BASE_STRING, .column = _COL_STATUS_CMD,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_ENABLE_CMD, .baseType = M::BASE_STRING, .column = _COL_ENABLE_CMD,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_DISABLE_CMD, .baseType = M::BASE_STRING, .column = _COL_DISABLE_CMD,
				.shown = P::SHOWN_TEXT, .read = P::READ_TEXT, .uses = P::USE_ALL},
			{.name = C::PROPERTY_CALL_READ_CONFIG, .baseType = M::BASE_UNSIGNED, .column = -1,
				.shown = P::SHOWN_DERIVED, .read = P::READ_NOT, .hook = &ACTION},
			{.name = C::PROPERTY_CALL_SAVE_CONFIG, .baseType = M::BASE_STRING, .column = -1,
				.shown = P::SHOWN_DERIVED, .read = P::READ_NOT, .hook = &ACTION},
			{.name = C::PROPERTY_CALL_LOG, .baseType = M::BASE_STRING, .column = -1,
				.shown = P::SHOWN_DERIVED, .read = P::READ_NOT, .hook = &ACTION},
			{.name = C::PROPERTY_CALL_INSTALL, .baseType = M::BASE_UNSIGNED, .column = -1,
				.shown = P::SHOWN_DERIVED, .read = P::READ_NOT, .hook = &ACTION},
			{.name = C::PROPERTY_CALL_START, .baseType = M::BASE_UNSIGNED, .column = -1,
				.shown = P::SHOWN_DERIVED, .read = P::READ_NOT, .hook = &ACTION},
			{.name = C::PROPERTY_CALL_STOP, .baseType = M::BASE_UNSIGNED, .column = -1,
				.shown = P::SHOWN_DERIVED, .read = P::READ_NOT, .hook = &ACTION},
			{.name = C::PROPERTY_CALL_RESTART, .baseType = M::BASE_UNSIGNED, .column = -1,
				.shown = P::SHOWN_DERIVED, .read = P::READ_NOT, .hook = &ACTION},
			{.name = C::PROPERTY_CALL_STATUS, .baseType = M::BASE_UNSIGNED, .column = -1,
				.shown = P::SHOWN_DERIVED, .read = P::READ_NOT, .hook = &ACTION},
			{.name = C::PROPERTY_CALL_ENABLE, .baseType = M::BASE_UNSIGNED, .column = -1,
				.shown = P::SHOWN_DERIVED, .read = P::READ_NOT, .hook = &ACTION},
			{.name = C::PROPERTY_CALL_DISABLE, .baseType = M::BASE_UNSIGNED, .column = -1,
				.shown = P::SHOWN_DERIVED, .read = P::READ_NOT, .hook = &ACTION},
		}, .policy = &RowWrapper::SETTINGS_AND_LOGS, .source = __FILE__};
	// The table is a local static, set up once on the first call; it points to ACTION, which lives
	// as long as the program.
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
