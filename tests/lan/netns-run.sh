#!/usr/bin/env bash
# Runs one command beside real message receivers (Samba's nmbd and smbd) in a
# private network and mount namespace, so that no packet of it can reach the
# host's own networks.
#
#   tests/lan/netns-run.sh COMMAND [ARGS...]
#
# Inside new namespaces (unshare --net --mount --pid) it brings lo up, makes
# the veth pair v0/v1 (10.77.0.1/24 on v0, 10.77.0.2/24 on v1), binds its own
# /etc/hosts, /etc/resolv.conf and /etc/nsswitch.conf over the host's (the
# system resolver sees only the names below), starts nmbd and smbd in the foreground with folders
# of their own, waits until nmbd answers a broadcast name query for the
# receiver and smbd takes connections, runs COMMAND, then stops both daemons
# and removes its folders, on every way out.
#
# COMMAND sees these environment variables:
#   TV_LAN_NAME       the receiver's NetBIOS name (TVRECEIVER), registered by
#                     nmbd as <00>, <03> and <20>; nmbd also answers as a WINS
#                     server at TV_LAN_IP
#   TV_LAN_IP         its address on v0 (10.77.0.1); smbd listens there on 139,
#                     and on 127.0.0.1
#   TV_LAN_BROADCAST  v0's broadcast address (10.77.0.255)
#   TV_LAN_HOST       a dotted host name that the namespace's /etc/hosts gives
#                     TV_LAN_IP (receiver.tv.test)
#   TV_LAN_REFUSE_IP  a local address with nothing on port 139 (10.77.0.2, on
#                     v1): a connection there is refused at once
#   TV_LAN_SILENT_IP  an address in the subnet that nobody has (10.77.0.9):
#                     nothing ever answers
#   TV_LAN_MESSAGES   the folder where smbd's message command leaves each
#                     message it receives, as a file msg.SENDER.PID holding the
#                     text in UTF-8 (smbd converts from its dos charset, CP850);
#                     a file appears there only once it is complete
#   TV_LAN_SMB_CONF   the daemons' smb.conf (for reference tools such as
#                     `smbclient -s "$TV_LAN_SMB_CONF" -M ...` or nmblookup)
#   TV_LAN_LOGS       the folder with nmbd.log and smbd.log
#   TV_LAN_WORKDIR    a scratch folder of the run, removed at the end
#
# Exit code: COMMAND's own; 77 when the namespace cannot be made here (not
# root, or no namespaces) and CI is not "true", after one line saying why;
# 125 when the receivers could not be set up (with CI=true also when the
# namespace cannot be made). NETNS_RUN_TIMEOUT (seconds, default 600) bounds
# COMMAND; a command that outlives it is killed and the exit code is 124.
set -uo pipefail

readonly SKIP=77
readonly SETUP_FAILED=125
readonly NAME=TVRECEIVER
readonly IP=10.77.0.1
readonly BROADCAST=10.77.0.255
readonly REFUSE_IP=10.77.0.2
readonly SILENT_IP=10.77.0.9
readonly HOST=receiver.tv.test

unavailable() {
    if [ "${CI:-}" = "true" ]; then
        echo "netns-run: $1 (CI=true: failing instead of skipping)" >&2
        exit "$SETUP_FAILED"
    fi
    echo "netns-run: SKIPPED: $1" >&2
    exit "$SKIP"
}

if [ $# -eq 0 ]; then
    echo "usage: netns-run.sh COMMAND [ARGS...]" >&2
    exit 2
fi

if [ "${NETNS_RUN_INSIDE:-}" != "1" ]; then
    [ "$(id -u)" -eq 0 ] || unavailable "real-receiver tests need root for a network namespace"
    for tool in unshare ip smbd nmbd nmblookup; do
        command -v "$tool" >/dev/null 2>&1 || PATH=$PATH:/usr/sbin:/sbin
        command -v "$tool" >/dev/null 2>&1 || unavailable "$tool is not installed"
    done
    unshare --net --mount --pid --fork true 2>/dev/null || unavailable "this machine cannot make network namespaces"
    # A PID namespace too, so that whatever way the run ends, the kernel ends
    # every process left in it (the daemons among them).
    NETNS_RUN_INSIDE=1 exec unshare --net --mount --propagation private --pid --fork --kill-child --mount-proc \
        -- bash "$0" "$@"
fi

# ---- inside the namespace ----
PATH=$PATH:/usr/sbin:/sbin
work=$(mktemp -d /tmp/netns-run.XXXXXX) || exit "$SETUP_FAILED"
pids=()
cleanup() {
    local pid
    for pid in "${pids[@]}"; do kill -TERM "$pid" 2>/dev/null; done
    for _ in $(seq 50); do
        local alive=0
        for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null && alive=1; done
        [ "$alive" -eq 0 ] && break
        sleep 0.1
    done
    for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
    wait 2>/dev/null
    umount /etc/hosts /etc/resolv.conf /etc/nsswitch.conf /tmp/.X11-unix 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
    echo "netns-run: $1" >&2
    for log in "$work"/logs/*.log; do
        [ -f "$log" ] && { echo "--- $log (last lines)" >&2; tail -n 20 "$log" >&2; }
    done
    exit "$SETUP_FAILED"
}

chmod 755 "$work"
mkdir -p "$work"/{lock,state,cache,pid,private,ncalrpc,logs,etc} "$work/messages" || fail "cannot make folders"
chmod 1777 "$work/messages"  # the message command runs as the guest account

ip link set lo up &&
    ip link add v0 type veth peer name v1 &&
    ip addr add "$IP/24" broadcast "$BROADCAST" dev v0 &&
    ip addr add "$REFUSE_IP/24" dev v1 &&
    ip link set v0 up && ip link set v1 up || fail "cannot make the veth pair"

# Names resolve from files and the namespace's own (absent) DNS only: the
# host's nsswitch could reach the host's networks through a local daemon's
# socket (mDNS, systemd-resolved), which a network namespace does not stop.
printf '127.0.0.1 localhost\n%s %s\n' "$IP" "$HOST" >"$work/etc/hosts"
printf 'nameserver 127.0.0.1\noptions timeout:1 attempts:1\n' >"$work/etc/resolv.conf"
printf 'passwd: files\ngroup: files\nshadow: files\nhosts: files dns\n' >"$work/etc/nsswitch.conf"
for f in hosts resolv.conf nsswitch.conf; do
    mount --bind "$work/etc/$f" "/etc/$f" || fail "cannot put the namespace's own /etc/$f in place"
done

# An X server started in here keeps its sockets to itself. X servers judge a
# display's lock by its owner's PID, which the PID namespace hides in both
# directions, so one inside and one outside could each take the same display
# and remove the other's socket.
mkdir -p -m 1777 /tmp/.X11-unix &&
    mount -t tmpfs -o mode=1777,size=1m tmpfs /tmp/.X11-unix || fail "cannot give the namespace its own X sockets"

msgdir=$work/messages
conf=$work/smb.conf
cat >"$conf" <<EOF
[global]
    netbios name = $NAME
    workgroup = TVGROUP
    server role = standalone server
    server min protocol = NT1
    interfaces = v0 lo
    bind interfaces only = yes
    smb ports = 139
    disable netbios = no
    local master = no
    domain master = no
    preferred master = no
    dns proxy = no
    wins support = yes
    load printers = no
    printcap name = /dev/null
    disable spoolss = yes
    lock directory = $work/lock
    state directory = $work/state
    cache directory = $work/cache
    pid directory = $work/pid
    private dir = $work/private
    ncalrpc dir = $work/ncalrpc
    log level = 1
    message command = /bin/sh -c '/bin/cp %s $msgdir/.part.\$\$ && /bin/mv $msgdir/.part.\$\$ $msgdir/msg.%f.\$\$; /bin/rm -f %s' &
EOF

# Each in a session of its own: when they end, the daemons signal their whole
# process group, which would otherwise be ours and our caller's.
setsid nmbd --foreground --no-process-group -s "$conf" --debug-stdout >"$work/logs/nmbd.log" 2>&1 &
pids+=($!)
setsid smbd --foreground --no-process-group -s "$conf" --debug-stdout >"$work/logs/smbd.log" 2>&1 &
pids+=($!)

# nmbd needs a few seconds before it answers; give it at most 30.
ready=0
for _ in $(seq 60); do
    for pid in "${pids[@]}"; do kill -0 "$pid" 2>/dev/null || fail "a receiver daemon ended during start-up"; done
    if timeout 2 nmblookup -s "$conf" -B "$BROADCAST" "$NAME#03" 2>/dev/null | grep -q "^$IP "; then
        ready=1
        break
    fi
    sleep 0.5
done
[ "$ready" -eq 1 ] || fail "nmbd did not answer a name query for $NAME<03> within 30 s"
ready=0
for _ in $(seq 50); do
    if timeout 1 bash -c "exec 3<>/dev/tcp/$IP/139" 2>/dev/null; then
        ready=1
        break
    fi
    sleep 0.2
done
[ "$ready" -eq 1 ] || fail "smbd did not take connections on $IP:139 within 10 s"

export TV_LAN_NAME=$NAME TV_LAN_IP=$IP TV_LAN_BROADCAST=$BROADCAST TV_LAN_HOST=$HOST
export TV_LAN_REFUSE_IP=$REFUSE_IP TV_LAN_SILENT_IP=$SILENT_IP TV_LAN_MESSAGES=$msgdir
export TV_LAN_SMB_CONF=$conf TV_LAN_LOGS=$work/logs TV_LAN_WORKDIR=$work
unset NETNS_RUN_INSIDE

timeout --kill-after=5 "${NETNS_RUN_TIMEOUT:-600}" "$@"
status=$?
exit "$status"
