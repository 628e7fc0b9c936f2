//
// ColumnTypeExtractor.h
//
// Poco's SQLite extractor that looks each column's declared type up once per statement.
//

#ifndef ZT_Utility_Data_ColumnTypeExtractor_INCLUDED
#define ZT_Utility_Data_ColumnTypeExtractor_INCLUDED

#include <Poco/Data/MetaColumn.h>
#include <Poco/Data/SQLite/Extractor.h>

#include <vector>

namespace ZT {
namespace Utility {
namespace Data {

class ColumnTypeExtractor: public Poco::Data::SQLite::Extractor
	/// Extracts a column into a Poco::Dynamic::Var of the type its declaration gives, as Poco's extractor does,
	/// but reads the declared type of a column once for the statement instead of for every value: a column's
	/// declaration is the same in every row, and looking it up (its text, upper-cased, in Poco's table of type
	/// names) costs more than the value itself.
{
public:
	explicit ColumnTypeExtractor(sqlite3_stmt* pStmt);

	using Poco::Data::SQLite::Extractor::extract;

	bool extract(std::size_t pos, Poco::Dynamic::Var& val) override;
		/// The value of the column in the type of its declaration; false for NULL.

private:
	Poco::Data::MetaColumn::ColumnDataType columnType(std::size_t pos);

	sqlite3_stmt* _statement;
	std::vector<Poco::Data::MetaColumn::ColumnDataType> _types;
	std::vector<bool> _known;
};

} } } // namespace ZT::Utility::Data

#endif // ZT_Utility_Data_ColumnTypeExtractor_INCLUDED
