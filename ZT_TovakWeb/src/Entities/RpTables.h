//
// RpTables.h
//
// What the wrappers of the four report tables share: their family's rules and the nullable text kind.
//

#ifndef ZT_TovakWeb_Entity_RpTables_INCLUDED
#define ZT_TovakWeb_Entity_RpTables_INCLUDED

#include "ZT_TovakWeb/Entities/RowWrapper.h"

namespace ZT {
namespace TovakWeb {
namespace Entity {
namespace RpTables {

extern const FamilyPolicy POLICY;
	/// A null JSON body is refused; a NULL column is written as a Null element (the schema keeps the
	/// numbers from being NULL).

extern const PropertyHook NULLABLE_TEXT;
	/// A text column in which the empty text stands for NULL: stored as NULL (marked modified even when it
	/// already was), shown as a Null element.

RowDescriptor twinTable(const char* nodeType, const char* source);
	/// The property table of a report row or a report column, twins in their columns and properties that
	/// differ only in their node type and the source their refused bodies are logged with.

} } } } // namespace ZT::TovakWeb::Entity::RpTables

#endif // ZT_TovakWeb_Entity_RpTables_INCLUDED
