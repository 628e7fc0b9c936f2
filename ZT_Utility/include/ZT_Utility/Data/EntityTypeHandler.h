//
// EntityTypeHandler.h
//
// How Poco::Data statements fill entity rows.
//

#ifndef ZT_Utility_Data_EntityTypeHandler_INCLUDED
#define ZT_Utility_Data_EntityTypeHandler_INCLUDED

#include "ZT_Utility/Data/Entity.h"

#include <Poco/Data/TypeHandler.h>

#include <cstddef>

namespace Poco {
namespace Data {

template <>
class TypeHandler<ZT::Utility::Data::Entity>: public AbstractTypeHandler
	/// How Poco::Data statements fill entity rows (into a row, a std::vector or a std::map of rows).
	///
	/// A row occupies as many consecutive result columns as it has columns, in its class's column
	/// order. Reading stores column 0 through setPK() and the others through setVar(), neither marked
	/// modified; a NULL takes the value of the default row's column. Rows are never bound as input:
	/// writes go through the entity engine.
{
public:
	static void extract(std::size_t pos,
		ZT::Utility::Data::Entity& row,
		const ZT::Utility::Data::Entity& defaultRow,
		AbstractExtractor::Ptr pExtractor);
		/// Reads result columns pos to pos + n - 1 into the row of n columns. All columns are read
		/// before any is stored, so the row is unchanged when reading fails.
		/// Poco::InvalidAccessException "Can not convert empty value." for a NULL key without default.

	static void prepare(std::size_t pos, const ZT::Utility::Data::Entity& row, AbstractPreparator::Ptr pPreparator);
		/// Announces each column of the row, as a dynamic value, at pos + i.
};

} // namespace Data
} // namespace Poco

namespace ZT {
namespace Utility {
namespace Data {

template <class T>
class EntityTypeHandler: public Poco::Data::AbstractTypeHandler
	/// The type handler of one row class T: the column count of T's static _colNames, and the
	/// entity handler's extract and prepare. Declare it for a row class with ZT_ENTITY_TYPE_HANDLER.
{
public:
	static std::size_t size()
	{
		return T::_colNames.size();
	}

	static void extract(std::size_t pos, T& row, const T& defaultRow, Poco::Data::AbstractExtractor::Ptr pExtractor)
	{
		Poco::Data::TypeHandler<Entity>::extract(pos, row, defaultRow, pExtractor);
	}

	static void prepare(std::size_t pos, const T& row, Poco::Data::AbstractPreparator::Ptr pPreparator)
	{
		Poco::Data::TypeHandler<Entity>::prepare(pos, row, pPreparator);
	}
};

} // namespace Data
} // namespace Utility
} // namespace ZT

/// Lets Poco::Data statements read rows of the row class ROW (fully qualified); use it at global
/// scope in the row class's header, after the class.
#define ZT_ENTITY_TYPE_HANDLER(ROW)                                                                    \
	namespace Poco {                                                                                   \
	namespace Data {                                                                                   \
	template <>                                                                                        \
	class TypeHandler<ROW> : public ::ZT::Utility::Data::EntityTypeHandler<ROW>                        \
	{                                                                                                  \
	};                                                                                                 \
	}                                                                                                  \
	}

#endif // ZT_Utility_Data_EntityTypeHandler_INCLUDED
