//
// DataErrorRef.h
//
// An error class and code that live in another record, set in place.
//

#ifndef ZT_BACnet_DataErrorRef_INCLUDED
#define ZT_BACnet_DataErrorRef_INCLUDED

#include <bacnet-stack/enums.h>

namespace ZT {
namespace BACnet {

class DataErrorRef
	/// Refers to the error class and code fields of some other record (a stack record, a decoded reply), so
	/// that code working on the stack's records can set them: writing through the references sets the
	/// owner's fields. The owner must outlive this object.
{
public:
	DataErrorRef(BACNET_ERROR_CLASS& errorClass, BACNET_ERROR_CODE& errorCode);
		/// Binds the references to the owner's fields.

	~DataErrorRef();
		/// Does nothing: the fields belong to their owner.

	BACNET_ERROR_CLASS& errorClass;
		/// The owner's error class.
	BACNET_ERROR_CODE& errorCode;
		/// The owner's error code.
};

} } // namespace ZT::BACnet

#endif // ZT_BACnet_DataErrorRef_INCLUDED
