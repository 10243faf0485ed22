#!/bin/sh
# A Slurm cluster of one node, this machine, kept in a folder: munged, slurmctld and slurmd on
# loopback ports, as the tests of the documented job array need it. Clients reach it with
# SLURM_CONF=DIR/slurm.conf.
#
#   one-node-slurm.sh start DIR CONTROLLER_PORT NODE_PORT   # 77 and the reason when it cannot start
#   one-node-slurm.sh stop DIR
set -u
command=$1
dir=$2

cannot() {
    echo "$*" >&2
    exit 77
}

# Ends the daemon of a pid file when it is the one this folder started (the file names it, and
# it runs that program), and waits until it is gone.
end_daemon() {
    pid=$(cat "$dir/$1.pid" 2> /dev/null)
    [ -n "$pid" ] && [ "$(cat /proc/"$pid"/comm 2> /dev/null)" = "$1" ] || return 0
    kill "$pid" 2> /dev/null
    tries=0
    while [ -d "/proc/$pid" ] && [ "$(cat /proc/"$pid"/comm 2> /dev/null)" = "$1" ]; do
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || { kill -9 "$pid" 2> /dev/null; return 0; }
        sleep 0.1
    done
}

if [ "$command" = stop ]; then
    for daemon in slurmd slurmctld munged; do
        end_daemon "$daemon"
    done
    exit 0
fi

for tool in munged slurmctld slurmd sbatch scontrol; do
    command -v "$tool" > /dev/null 2>&1 || [ -x "/usr/sbin/$tool" ] ||
        cannot "$tool is not installed (Debian's slurm-wlm and munge)"
done
[ "$(id -u)" -eq 0 ] || cannot "slurmd runs its jobs as their user, which takes root"
PATH="$PATH:/usr/sbin"
controller_port=$3
node_port=$4
host=$(hostname -s)

# munged wants its key unreadable by others and its socket's folders open to all.
chmod 711 "$dir"
mkdir -p -m 755 "$dir/munge"
mkdir -p "$dir/state" "$dir/spool"
head -c 1024 /dev/urandom > "$dir/munge.key"
chmod 400 "$dir/munge.key"
munged --key-file="$dir/munge.key" --socket="$dir/munge/socket" --pid-file="$dir/munged.pid" \
    --log-file="$dir/munged.log" --seed-file="$dir/munged.seed" ||
    cannot "munged did not start: $(tail -n 1 "$dir/munged.log" 2>/dev/null)"

cat > "$dir/slurm.conf" <<CONF
ClusterName=varnelio-test
SlurmctldHost=$host(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
SlurmUser=root
SlurmdUser=root
AuthType=auth/munge
AuthInfo=socket=$dir/munge/socket
CredType=cred/munge
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
# The node as configured, whatever this machine has: the documented array asks 4 CPUs for each of
# its 8 tasks, which then all run at once.
SlurmdParameters=config_overrides
ReturnToService=2
MpiDefault=none
NodeName=varnelio-node NodeHostname=$host NodeAddr=127.0.0.1 CPUs=32 RealMemory=1024
PartitionName=test Nodes=varnelio-node Default=YES MaxTime=INFINITE State=UP
CONF
export SLURM_CONF="$dir/slurm.conf"
slurmctld -f "$SLURM_CONF" || cannot "slurmctld did not start: $(tail -n 1 "$dir/slurmctld.log" 2>/dev/null)"
slurmd -f "$SLURM_CONF" -N varnelio-node || cannot "slurmd did not start: $(tail -n 1 "$dir/slurmd.log" 2>/dev/null)"
# The controller answers once it has read its state; a job submitted before would be refused.
tries=0
until scontrol ping 2> /dev/null | grep -q UP; do
    tries=$((tries + 1))
    [ "$tries" -le 300 ] || cannot "slurmctld does not answer: $(tail -n 1 "$dir/slurmctld.log" 2>/dev/null)"
    sleep 0.1
done
exit 0
