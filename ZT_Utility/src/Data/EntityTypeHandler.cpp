//
// EntityTypeHandler.cpp
//

#include "ZT_Utility/Data/EntityTypeHandler.h"

#include <Poco/Bugcheck.h>
#include <Poco/Exception.h>

#include <string>

#include <vector>

namespace Poco {
namespace Data {

using ZT::Utility::Data::Entity;

void TypeHandler<Entity>::extract(std::size_t pos,
	Entity& row,
	const Entity& defaultRow,
	AbstractExtractor::Ptr pExtractor)
{
	poco_check_ptr(pExtractor);
	const std::size_t count = row.vars.size();
	std::vector<Poco::Dynamic::Var> values(count);
	for (std::size_t i = 0; i < count; ++i)
	{
		bool extracted = false;
		try
		{
			extracted = pExtractor->extract(pos + i, values[i]);
		}
		catch (const Poco::SyntaxException&)
		{
			// A column declared as a time that holds a text which reads as none (put there by hand or by
			// another program): the row is read with that text as it is stored, so that it can be shown and
			// written again, instead of failing with every row of its table.
			std::string text;
			extracted = pExtractor->extract(pos + i, text);
			values[i] = text;
		}
		if (!extracted && i < defaultRow.vars.size())
			values[i] = defaultRow.vars[i];
	}
	if (count == 0)
		return;

	// Converting an empty key raises "Can not convert empty value.".
	const int key = values[0].type() == typeid(int) ? values[0].extract<int>() : values[0].convert<int>();
	row.setPK(key, false);
	for (std::size_t i = 1; i < count; ++i)
	{
		// Into an empty column the value is taken over as it is, which is what setVar() would store, without
		// a copy of it.
		Poco::Dynamic::Var& stored = row.vars[i];
		if (stored.isEmpty() && !values[i].isEmpty())
			stored.swap(values[i]);
		else
			row.setVar(static_cast<int>(i), values[i], false);
	}
}

void TypeHandler<Entity>::prepare(std::size_t pos, const Entity& row, AbstractPreparator::Ptr pPreparator)
{
	poco_check_ptr(pPreparator);
	for (std::size_t i = 0; i < row.vars.size(); ++i)
	{
		const Poco::Dynamic::Var value = row.vars[i];
		pPreparator->prepare(pos + i, value);
	}
}

} // namespace Data
} // namespace Poco
