//
// ColumnTypeExtractor.cpp
//

#include "ColumnTypeExtractor.h"

#include <Poco/Data/DataException.h>
#include <Poco/Data/Date.h>
#include <Poco/Data/LOB.h>
#include <Poco/Data/SQLite/Utility.h>
#include <Poco/Data/Time.h>
#include <Poco/DateTime.h>
#include <Poco/UUID.h>

namespace ZT {
namespace Utility {
namespace Data {

using Poco::Data::MetaColumn;

namespace
{
	/// Extracts the column as T and puts it into val.
	template <class T>
	bool extractAs(ColumnTypeExtractor& extractor, std::size_t pos, Poco::Dynamic::Var& val, T initial)
	{
		T value = initial;
		const bool extracted = extractor.extract(pos, value);
		val = value;
		return extracted;
	}
}

ColumnTypeExtractor::ColumnTypeExtractor(sqlite3_stmt* pStmt):
	Poco::Data::SQLite::Extractor(pStmt),
	_statement(pStmt)
{
}

MetaColumn::ColumnDataType ColumnTypeExtractor::columnType(std::size_t pos)
{
	if (pos >= _known.size())
	{
		_known.resize(pos + 1, false);
		_types.resize(pos + 1, MetaColumn::FDT_UNKNOWN);
	}
	if (!_known[pos])
	{
		_types[pos] = Poco::Data::SQLite::Utility::getColumnType(_statement, pos);
		_known[pos] = true;
	}
	return _types[pos];
}

bool ColumnTypeExtractor::extract(std::size_t pos, Poco::Dynamic::Var& val)
{
	// The conversions of Poco's own extraction of a Var, type by type. NULL is what SQLite says the column's
	// value is, which Poco's isNull() asks too, without its list of the columns found NULL.
	if (sqlite3_column_type(_statement, static_cast<int>(pos)) == SQLITE_NULL)
		return false;
	switch (columnType(pos))
	{
	case MetaColumn::FDT_BOOL: return extractAs<bool>(*this, pos, val, false);
	case MetaColumn::FDT_INT8: return extractAs<Poco::Int8>(*this, pos, val, 0);
	case MetaColumn::FDT_UINT8: return extractAs<Poco::UInt8>(*this, pos, val, 0);
	case MetaColumn::FDT_INT16: return extractAs<Poco::Int16>(*this, pos, val, 0);
	case MetaColumn::FDT_UINT16: return extractAs<Poco::UInt16>(*this, pos, val, 0);
	case MetaColumn::FDT_INT32: return extractAs<Poco::Int32>(*this, pos, val, 0);
	case MetaColumn::FDT_UINT32: return extractAs<Poco::UInt32>(*this, pos, val, 0);
	case MetaColumn::FDT_INT64:
		// Nearly every column read is an integer: it is taken from the statement straight away, as Poco's
		// extraction takes it, without asking again whether it is NULL.
		val = static_cast<Poco::Int64>(sqlite3_column_int64(_statement, static_cast<int>(pos)));
		return true;
	case MetaColumn::FDT_UINT64: return extractAs<Poco::UInt64>(*this, pos, val, 0);
	case MetaColumn::FDT_STRING: return extractAs<std::string>(*this, pos, val, std::string());
	case MetaColumn::FDT_DOUBLE: return extractAs<double>(*this, pos, val, 0.0);
	case MetaColumn::FDT_FLOAT: return extractAs<float>(*this, pos, val, 0.0f);
	case MetaColumn::FDT_BLOB: return extractAs<Poco::Data::BLOB>(*this, pos, val, Poco::Data::BLOB());
	case MetaColumn::FDT_DATE: return extractAs<Poco::Data::Date>(*this, pos, val, Poco::Data::Date());
	case MetaColumn::FDT_TIME: return extractAs<Poco::Data::Time>(*this, pos, val, Poco::Data::Time());
	case MetaColumn::FDT_TIMESTAMP: return extractAs<Poco::DateTime>(*this, pos, val, Poco::DateTime());
	case MetaColumn::FDT_UUID: return extractAs<Poco::UUID>(*this, pos, val, Poco::UUID());
	default:
		throw Poco::Data::UnknownTypeException("Unknown type during extraction");
	}
}

} } } // namespace ZT::Utility::Data
