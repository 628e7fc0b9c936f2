//
// DatabaseSchema.cpp
//
// Schema browsing and the generic value writes of the web service's SQL layer, with the other single
// statements on the plain tables.
//

#include "ZT_TovakWeb/WS/BACnetWS/Database.h"

#include "WS/BACnetWS/Db/DatabaseSupport.h"

#include <algorithm>
#include <stdexcept>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using namespace DatabaseSupport;
using Poco::Data::Keywords::into;

namespace {

enum Writer
	/// The generic write members, each with its own share of the write list.
{
	ANY_WRITER = 0,
	SET_SOME_PROPERTY_VALUE,
	SET_SOME_PROPERTY_VALUE_2
};

struct WritableTable
	/// A table that the generic writes may change: its key columns and the columns that may be set.
{
	Writer writer;
	std::string table;
	std::vector<std::string> keyColumns;
	std::vector<std::string> columns;
};

const std::vector<WritableTable> WRITABLE_TABLES{
	{SET_SOME_PROPERTY_VALUE, "dv_dev_init_usb", {"id_dv_dev_init"},
		{"id_dv_dev_init", "id_dv_port", "bm_request_type", "b_request", "w_value", "w_index"}},
	{SET_SOME_PROPERTY_VALUE, "bn_device_object_property", {"id_bn_device_object_property"}, {"id_dv_port"}},
	{SET_SOME_PROPERTY_VALUE_2, "dv_bi", {"id_dv_port", "bit_nr"},
		{"id_dv_port", "bit_nr", "active_pulse_state", "max_debounce_micros", "min_pulse_length_micros"}},
	{SET_SOME_PROPERTY_VALUE_2, "bn_device_max_active_requests", {"device_instance"},
		{"device_instance", "max_active_requests", "comment"}}};

[[noreturn]] void refuse(const std::string& what, const std::string& name)
{
	throw std::runtime_error("Write refused: " + what + " \"" + name + "\" is not in the write list");
}

const std::string& listed(const std::vector<std::string>& names, const std::string& name, const char* what)
	/// The program's own copy of name from the list; refused when it is not there.
{
	const auto found = std::find(names.begin(), names.end(), name);
	if (found == names.end())
		refuse(what, name);
	return *found;
}

std::string quoted(const std::string& name)
{
	return "\"" + name + "\"";
}

bool writeValue(Writer writer, const std::string& table, const Database::KeyCondition& key, const std::string& column,
	const std::string& value, const char* file, int line)
	/// Sets column to value in the rows of table that match every pair of key. Every name must be found
	/// in the write list of the writer first; only the list's own texts reach the statement.
{
	return written(mainSession, file, line, [&]
	{
		const auto entry = std::find_if(WRITABLE_TABLES.begin(), WRITABLE_TABLES.end(), [&](const WritableTable& candidate)
		{
			return candidate.table == table && (writer == ANY_WRITER || candidate.writer == writer);
		});
		if (entry == WRITABLE_TABLES.end())
			refuse("table", table);

		std::string sql = "UPDATE " + quoted(entry->table) + " SET " + quoted(listed(entry->columns, column, "column")) + "=?";
		if (writer != ANY_WRITER)
		{
			// The key names the rows by all of the table's key columns, each once.
			std::vector<std::string> named;
			for (const auto& pair : key)
			{
				const std::string& keyColumn = listed(entry->keyColumns, pair.first, "key column");
				if (std::find(named.begin(), named.end(), keyColumn) != named.end())
					refuse("repeated key column", keyColumn);
				named.push_back(keyColumn);
				sql += (named.size() == 1 ? " WHERE " : " AND ") + quoted(keyColumn) + "=?";
			}
			if (named.size() != entry->keyColumns.size())
				refuse("incomplete key of table", entry->table);
		}

		const SessionPtr session = mainSession();
		Poco::Data::Statement update(*session);
		update << sql;
		bindAll(update, value);
		if (writer != ANY_WRITER)
		{
			for (const auto& pair : key)
				bindAll(update, pair.second);
		}
		update.execute();
	});
}

} // namespace

namespace {

// The table families whose layout the browser shows. GLOB, unlike LIKE, takes "_" literally and
// minds the letter case, so a table outside the families never passes for one of them.
const char* const BROWSED_TABLES = "type = 'table' AND (tbl_name GLOB 'bn_*' OR tbl_name GLOB 'dv_*' "
	"OR tbl_name GLOB 'hw_*' OR tbl_name GLOB 'tk_*' OR tbl_name GLOB 'lg_*')";

}

bool Database::getSQLiteTables(std::vector<std::string>& tables)
{
	return guarded(__FILE__, __LINE__, [&]
	{
		const SessionPtr session = mainSession();
		Poco::Data::Statement select(*session);
		std::string name;
		select << "SELECT tbl_name FROM sqlite_master WHERE " << BROWSED_TABLES << " ORDER BY tbl_name", into(name);
		forEachRow(select, [&] { tables.push_back(name); });
	});
}

bool Database::getSQLiteTableInfo(std::vector<ColumnInfo>& columns, const std::string& table)
{
	return guarded(__FILE__, __LINE__, [&]
	{
		const SessionPtr session = mainSession();
		int isTable = 0;
		Poco::Data::Statement find(*session);
		find << "SELECT count(*) FROM sqlite_master WHERE " << BROWSED_TABLES << " AND tbl_name=?", into(isTable);
		bindAll(find, table);
		find.execute();
		if (isTable == 0)
			return;

		// The name is bound to the table-valued form of the pragma: it never becomes SQL text.
		Poco::Data::Statement select(*session);
		Poco::UInt16 number = 0;
		std::string name;
		std::string type;
		Poco::UInt8 notNull = 0;
		Poco::Nullable<std::string> defaultValue;
		Poco::UInt8 keyPosition = 0;
		select << "SELECT cid,name,type,\"notnull\",dflt_value,pk FROM pragma_table_info(?)",
			into(number), into(name), into(type), into(notNull), into(defaultValue), into(keyPosition);
		bindAll(select, table);
		forEachRow(select, [&] { columns.emplace_back(number, name, type, notNull, defaultValue, keyPosition); });
	});
}

bool Database::setSomePropertyValue(const std::string& table, const std::string& keyValue, const std::string& keyColumn,
	const std::string& column, const std::string& value)
{
	return writeValue(SET_SOME_PROPERTY_VALUE, table, KeyCondition{{keyColumn, keyValue}}, column, value, __FILE__, __LINE__);
}

bool Database::setSomePropertyValue2(const std::string& table, const KeyCondition& key, const std::string& column,
	const std::string& value)
{
	return writeValue(SET_SOME_PROPERTY_VALUE_2, table, key, column, value, __FILE__, __LINE__);
}

bool Database::setSomePropertyValue3(const std::string& table, const std::string& column, const std::string& value)
{
	return writeValue(ANY_WRITER, table, KeyCondition(), column, value, __FILE__, __LINE__);
}

bool Database::deleteAuthGroupUUID(const std::string& uuid)
{
	return authSettingWritten(runStatement(mainSession, "DELETE FROM tk_auth_group_uuid WHERE group_uuid=?", __FILE__,
		__LINE__, uuid));
}

std::string Database::getEngUnitShortcut(const std::string& id)
{
	return lookup(std::string(), true, "SELECT shortcut FROM bn_eng_unit WHERE id_bn_eng_unit=?", __FILE__, __LINE__, id);
}

std::string Database::getReportStyleUrl()
{
	const std::string builtIn("/apt/report/report.css");
	const std::string url = lookup(builtIn, true, "SELECT style_url FROM rp_setting WHERE id_rp_setting=1", __FILE__,
		__LINE__);
	return url.empty() ? builtIn : url;
}

std::string Database::getValueFromAppPropertyInstanceID(std::string id)
{
	return lookup(std::string("NULL"), false,
		"SELECT value FROM ap_app_property_instance WHERE id_ap_app_property_instance=?", __FILE__, __LINE__, id);
}

std::string Database::getValueFromPeripheralXPropertyValueID(std::string id)
{
	return lookup(std::string("NULL"), false,
		"SELECT value FROM dv_x_property_value WHERE id_dv_x_property_value=?", __FILE__, __LINE__, id);
}

} } } // namespace ZT::TovakWeb::BACnetWS
