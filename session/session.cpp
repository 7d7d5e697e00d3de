/*
 * Creates the shared record at first use; a reset assigns fresh values, so references to it stay
 * valid.
 */
#include "session/session.h"

Session &session()
{
    static Session s;
    return s;
}

void resetSession() { session() = Session{}; }
