//
// Tk.h
//
// Base of the row classes of the tk_ tables and of the LoRaWAN network server's tables.
//

#ifndef ZT_TovakWeb_Entity_Tk_INCLUDED
#define ZT_TovakWeb_Entity_Tk_INCLUDED

#include "ZT_Utility/Data/Entity.h"

#include <Poco/Exception.h>

namespace ZT {
namespace TovakWeb {
namespace Entity {

class Tk: public ZT::Utility::Data::Entity
	/// Base of the row classes of the tk_ tables and of the LoRaWAN network server's tables: a generic row whose key lives in the key member
	/// and in column 0.
{
public:
	explicit Tk(bool isNew);
		/// A new row (temporary key, marked new) or a row to be read.

	~Tk() override;

	void setPK(int key, bool markModified) override;
		/// Stores the key in the key member and, as an int, in column 0, which is marked modified only
		/// when asked and when the value changed.
};

template <class T>
T requiredColumn(const ZT::Utility::Data::Entity& row, int column)
	/// The column converted to T, for the typed accessors of the row classes. Throws
	/// Poco::InvalidAccessException "Can not convert empty value." for an empty column, and the conversion's
	/// own exception for a value that does not convert.
{
	const Poco::Nullable<T> value = row.getNullableVar<T>(column);
	if (value.isNull())
		throw Poco::InvalidAccessException("Can not convert empty value.");
	return value.value();
}

} } } // namespace ZT::TovakWeb::Entity

#endif // ZT_TovakWeb_Entity_Tk_INCLUDED
