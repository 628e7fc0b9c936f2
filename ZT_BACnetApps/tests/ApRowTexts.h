#pragma once

#include "ZT_Utility/Data/Entity.h"

#include <string>
#include <vector>

namespace ZT {
namespace Test {

/// The text of every column of a row, "NULL" for an empty one: two rows compare equal when every
/// column reads back the same, whatever integer type the database layer chose for it.
inline std::vector<std::string> columnTexts(const ZT::Utility::Data::Entity& row)
{
	std::vector<std::string> texts;
	for (const Poco::Dynamic::Var& value: row.vars)
		texts.push_back(value.isEmpty() ? "NULL" : value.convert<std::string>());
	return texts;
}

} // namespace Test
} // namespace ZT
