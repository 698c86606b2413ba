/*
 * Finds each of the three page interfaces through one template lookup by interface type.
 */
#include "app/ui/page_links.h"

#include "app/ui/link_registry.h"

ITransferPageLink* TransferPageLink()
{
    return Link<ITransferPageLink>();
}

IPlayPageLink* PlayPageLink()
{
    return Link<IPlayPageLink>();
}

ISpectroPageLink* SpectroPageLink()
{
    return Link<ISpectroPageLink>();
}
