//
// TkStartupModule.cpp
//

#include "Entities/TkStartupModule.h"

#include "Entities/Names.h"
#include "ZT_TovakWeb/Entities/RowWrapper.h"
#include "WS/ConstMarkupHelper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {

// Describes a startup module row, which joins a controller id and a module id under a key of its
// own. The three getters and descriptor() address columns through the _COL_ constants, which must
// match the order of _colNames, as the constructor takes only the column count from that list.
const std::vector<const std::string*> TkStartupModule::_colNames{
	&Names::ID_TK_STARTUP_MODULE,
	&Names::ID_DV_CONTROLLER,
	&Names::ID_TK_MODULE};
const int TkStartupModule::_COL_ID_TK_STARTUP_MODULE = 0;
const int TkStartupModule::_COL_ID_DV_CONTROLLER = 1;
const int TkStartupModule::_COL_ID_TK_MODULE = 2;

TkStartupModule::TkStartupModule(bool isNew):
	RowClass(isNew)
{
	setColumnCnt(static_cast<unsigned int>(_colNames.size()));
}

TkStartupModule::~TkStartupModule() = default;

const std::string& TkStartupModule::getTableName() const
{
	return Names::TK_STARTUP_MODULE;
}

const std::vector<const std::string*>& TkStartupModule::getColNames() const
{
	return _colNames;
}

int TkStartupModule::getIdTkStartupModule() const
{
	return requiredColumn<int>(*this, _COL_ID_TK_STARTUP_MODULE);
}

int TkStartupModule::getIdDvController() const
{
	// The property table does not mark this column as required, so a caller must be ready for the
	// exception that an empty one raises.
	return requiredColumn<int>(*this, _COL_ID_DV_CONTROLLER);
}

int TkStartupModule::getIdTkModule() const
{
	return requiredColumn<int>(*this, _COL_ID_TK_MODULE);
}

const RowDescriptor& TkStartupModule::descriptor()
{
	using P = PropertyDescriptor;
	using M = ZT::BACnet::WS::MarkupFactory;
	using C = ConstMarkupHelper;
	// Built once, on the first call. Both foreign ids carry a link and the name of the table they
	// refer to, but their rules differ: the module id is required and has a minimum of 1, while
	// the controller id sets neither. A change to one entry should not be copied blindly to the
	// other.
	static const RowDescriptor table{.headType = M::BASE_OBJECT, .nameColumns = {_COL_ID_TK_STARTUP_MODULE},
		.displayNameColumn = _COL_ID_TK_STARTUP_MODULE, .type = C::OBJECT_4242_TOVAK_SYSTEM_STARTUP_MODULE,
		.properties = {
			{.name = C::PROPERTY_ID_TK_STARTUP_MODULE, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_TK_STARTUP_MODULE,
				.shown = P::SHOWN_INT, .read = P::READ_KEY, .uses = P::USE_BODIES},
			{.name = C::PROPERTY_ID_DV_CONTROLLER, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_DV_CONTROLLER,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL, .link = C::URL_PERIPHERALS_CONTROLLERS,
				.kind = P::KIND_INTEGER, .references = "dv_controller"},
			{.name = C::PROPERTY_ID_TK_MODULE, .baseType = M::BASE_UNSIGNED, .column = _COL_ID_TK_MODULE,
				.shown = P::SHOWN_INT, .read = P::READ_INT_GROUPED, .uses = P::USE_ALL, .link = C::URL_MODULES,
				.kind = P::KIND_INTEGER, .minimum = 1, .required = true, .references = "tk_module"},
		}, .policy = &RowWrapper::SETTINGS_AND_LOGS, .source = __FILE__};
	return table;
}

} } } // namespace ZT::TovakWeb::Entity
