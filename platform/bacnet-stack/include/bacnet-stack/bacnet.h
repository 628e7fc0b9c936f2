//
// bacnet.h
//
// The whole stateless surface of the BACnet stack layer in one include: enumerations and their names,
// records, primitive and application codecs, strings, dates and times, and the service codecs.
//

#ifndef BACnetStack_bacnet_INCLUDED
#define BACnetStack_bacnet_INCLUDED

#include <bacnet-stack/config.h>
#include <bacnet-stack/enums.h>
#include <bacnet-stack/names.h>
#include <bacnet-stack/records.h>
#include <bacnet-stack/strings.h>
#include <bacnet-stack/datetime.h>
#include <bacnet-stack/codec.h>
#include <bacnet-stack/application.h>
#include <bacnet-stack/apdu.h>
#include <bacnet-stack/errors.h>
#include <bacnet-stack/services.h>
#include <bacnet-stack/iam_whois.h>
#include <bacnet-stack/timesync.h>
#include <bacnet-stack/readprop.h>
#include <bacnet-stack/readpropmulti.h>
#include <bacnet-stack/readrange.h>
#include <bacnet-stack/writeprop.h>
#include <bacnet-stack/cov.h>

#endif // BACnetStack_bacnet_INCLUDED
