//
// DatabaseReferences.cpp
//
// A delete that would leave another row naming a row that is gone is undone: the references are read from the
// schema itself (a column named by the key of the table it names, the few named otherwise, and the declared
// foreign keys), so that a table or a column added later is covered as it comes. The writers check the same
// references: the descriptor of every written column that is one names its table.
//

#include "ZT_TovakWeb/WS/BACnetWS/Database.h"
#include "WS/BACnetWS/Db/DatabaseSupport.h"

#include <Poco/Data/Statement.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <string>
#include <vector>

namespace ZT {
namespace TovakWeb {
namespace BACnetWS {

using namespace Poco::Data::Keywords;
using namespace DatabaseSupport;

namespace
{
	/// Why the last delete of this thread was undone; empty when it was not.
	thread_local std::string deleteRefusal;

	/// Whether the last write of this thread named a row that is not there.
	thread_local bool rowMissing = false;

	using Reference = Database::SchemaReference;

	struct ReferenceKept: std::runtime_error
	{
		explicit ReferenceKept(const std::string& what): std::runtime_error(what)
		{
		}
	};

	std::string quoted(const std::string& name)
	{
		return "\"" + name + "\"";
	}

	bool onlyDigits(const std::string& text)
	{
		return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
	}

	/// The references whose column does not carry the name of the table it names.
	const Reference NAMED_OTHERWISE[] = {
		{"dv_controller", "id_parent", "dv_controller"},
		{"ap_app_instance", "id_bn_program", "bn_device_object"},
		{"ap_app_instance", "id_bn_scheduler", "bn_device_object"},
	};

	std::vector<Reference> references(Poco::Data::Session& session)
	{
		std::vector<std::string> tables;
		session << "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%'", into(tables), now;
		std::vector<std::vector<std::string>> columns(tables.size());
		for (std::size_t i = 0; i < tables.size(); ++i)
			session << "SELECT name FROM pragma_table_info(?)", use(tables[i]), into(columns[i]), now;
		const auto hasColumn = [&](std::size_t table, const std::string& column)
		{
			return std::find(columns[table].begin(), columns[table].end(), column) != columns[table].end();
		};
		std::vector<Reference> found;
		for (std::size_t t = 0; t < tables.size(); ++t)
		{
			if (tables[t].compare(0, 3, "lg_") == 0)
				continue;
			for (const std::string& column : columns[t])
			{
				std::size_t best = tables.size();
				for (std::size_t r = 0; r < tables.size(); ++r)
				{
					const std::string key = "id_" + tables[r];
					if (column.compare(0, key.size(), key) != 0 || !hasColumn(r, key))
						continue;
					const std::string rest = column.substr(key.size());
					if ((rest.empty() || rest[0] == '_' || onlyDigits(rest))
						&& (best == tables.size() || tables[r].size() > tables[best].size()))
						best = r;
				}
				if (best == tables.size() || (best == t && column == "id_" + tables[t]))
					continue;
				found.push_back({tables[t], column, tables[best]});
			}
		}
		const auto known = [&](const std::string& table, const std::string& column)
		{
			return std::any_of(found.begin(), found.end(),
				[&](const Reference& r) { return r.table == table && r.column == column; });
		};
		for (const Reference& reference : NAMED_OTHERWISE)
		{
			const auto table = std::find(tables.begin(), tables.end(), reference.table);
			if (table != tables.end() && hasColumn(static_cast<std::size_t>(table - tables.begin()), reference.column)
					&& !known(reference.table, reference.column))
				found.push_back(reference);
		}
		// The schema's own foreign keys on the key of the table they name.
		for (std::size_t t = 0; t < tables.size(); ++t)
		{
			if (tables[t].compare(0, 3, "lg_") == 0)
				continue;
			std::vector<std::string> from, target, to;
			session << "SELECT \"from\", \"table\", coalesce(\"to\", '') FROM pragma_foreign_key_list(?)", use(tables[t]),
				into(from), into(target), into(to), now;
			for (std::size_t k = 0; k < from.size(); ++k)
			{
				const auto named = std::find(tables.begin(), tables.end(), target[k]);
				if (named != tables.end() && hasColumn(static_cast<std::size_t>(named - tables.begin()), "id_" + target[k])
						&& (to[k].empty() || to[k] == "id_" + target[k]) && !known(tables[t], from[k]))
					found.push_back({tables[t], from[k], target[k]});
			}
		}
		return found;
	}

	/// For each reference, the rows whose value (1 or more; smaller ones stand for none) names no row.
	std::vector<int> dangling(Poco::Data::Session& session, const std::vector<Reference>& references)
	{
		std::vector<int> counts;
		for (const Reference& reference : references)
		{
			int count = 0;
			session << "SELECT count(*) FROM " + quoted(reference.table) + " AS referring WHERE typeof(referring."
					+ quoted(reference.column) + ") = 'integer' AND referring." + quoted(reference.column)
					+ " >= 1 AND NOT EXISTS (SELECT 1 FROM " + quoted(reference.target) + " AS named WHERE named."
					+ quoted("id_" + reference.target) + " = referring." + quoted(reference.column) + ")",
				into(count), now;
			counts.push_back(count);
		}
		return counts;
	}
}

void DatabaseSupport::keepingReferences(ZT::Utility::Data::TulDbSession& session, const std::function<void()>& remove)
{
	deleteRefusal.clear();
	const std::vector<Reference> schema = references(session);
	AtomicWrite transaction(session);
	const std::vector<int> before = dangling(session, schema);
	remove();
	const std::vector<int> after = dangling(session, schema);
	std::string refusal;
	for (std::size_t i = 0; i < schema.size(); ++i)
	{
		if (after[i] <= before[i])
			continue;
		refusal += (refusal.empty() ? "" : ", ") + schema[i].table + "." + schema[i].column + " (" + std::to_string(after[i] - before[i])
			+ (after[i] - before[i] == 1 ? " row" : " rows") + ") names a row of " + schema[i].target;
	}
	if (!refusal.empty())
	{
		deleteRefusal = "Still in use: " + refusal;
		throw ReferenceKept(deleteRefusal);
	}
	transaction.commit();
}

void DatabaseSupport::refuseDelete(const std::string& why)
{
	deleteRefusal = why;
	throw ReferenceKept(deleteRefusal);
}

std::vector<Database::SchemaReference> Database::getSchemaReferences()
{
	std::vector<SchemaReference> found;
	guarded(__FILE__, __LINE__, [&]
	{
		const SessionPtr session = mainSession();
		found = references(*session);
	});
	return found;
}

void DatabaseSupport::noSuchRow(const std::string& what)
{
	rowMissing = true;
	throw NoSuchRow(what);
}

void DatabaseSupport::clearNoSuchRow()
{
	rowMissing = false;
}

bool Database::takeNoSuchRow()
{
	const bool missing = rowMissing;
	rowMissing = false;
	return missing;
}

std::string Database::takeDeleteRefusal()
{
	std::string refusal;
	refusal.swap(deleteRefusal);
	return refusal;
}

} } } // namespace ZT::TovakWeb::BACnetWS
