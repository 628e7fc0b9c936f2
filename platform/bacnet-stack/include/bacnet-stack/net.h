//
// net.h
//
// The whole stateful half of the BACnet layer in one include: data link, network layer and routing, APDU
// dispatch and transactions, address cache, COV and the service handlers, and the callbacks they call by
// name. One thread drives all of it (the BACnet server thread).
//

#ifndef BACnetStack_net_INCLUDED
#define BACnetStack_net_INCLUDED

#include <bacnet-stack/bacnet.h>
#include <bacnet-stack/net/callbacks.h>
#include <bacnet-stack/net/bip.h>
#include <bacnet-stack/net/bvlc.h>
#include <bacnet-stack/net/npdu.h>
#include <bacnet-stack/net/routing.h>
#include <bacnet-stack/net/address.h>
#include <bacnet-stack/net/datalink.h>
#include <bacnet-stack/net/apdu_layer.h>
#include <bacnet-stack/net/tsm.h>
#include <bacnet-stack/net/dcc.h>
#include <bacnet-stack/net/send.h>
#include <bacnet-stack/net/handlers.h>
#include <bacnet-stack/net/cov_task.h>

#endif // BACnetStack_net_INCLUDED
